-- A city's IBGE code has one home, tbgCidade.cdCidade, which both fiscal routes
-- read; a second column for it would let one route see a code the other lacks.
ALTER TABLE tbgCidade DROP COLUMN cdIBGE;
