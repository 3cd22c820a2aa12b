-- A group's discount limit may be unset (NULL: shown as "N/D"); a limit of 0
-- is kept as NULL.
-- [postgres]
ALTER TABLE segGrupo ALTER COLUMN prcDesconto DROP NOT NULL;
ALTER TABLE segGrupo ALTER COLUMN prcDesconto DROP DEFAULT;
UPDATE segGrupo SET prcDesconto = NULL WHERE prcDesconto = 0;
-- [end]
-- [sqlite]
ALTER TABLE segGrupo RENAME COLUMN prcDesconto TO prcDescontoAnterior;
ALTER TABLE segGrupo ADD COLUMN prcDesconto NUMERIC(9,4);
UPDATE segGrupo SET prcDesconto = NULLIF(prcDescontoAnterior, 0);
ALTER TABLE segGrupo DROP COLUMN prcDescontoAnterior;
-- [end]
