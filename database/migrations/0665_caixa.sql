-- The NSU of a card payment posted with one method stays on the instalment,
-- beside its authorisation code.
ALTER TABLE tbgFatura ADD COLUMN cdNSUMaquineta VARCHAR(50);
