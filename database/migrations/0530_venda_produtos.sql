-- A sold line keeps the stock movement line that took its units from the
-- shop, so removing or changing the line gives back exactly those units.
ALTER TABLE tbgVendaProduto ADD COLUMN idMovimentoProduto INTEGER REFERENCES estMovimentoProduto (idMovimentoProduto);

-- Decimal parameters (percentages).
ALTER TABLE tbgParametro ADD COLUMN vlReal NUMERIC(9,4);
-- A product discount at or above this percentage asks for a justification; 0 asks for none.
INSERT INTO tbgParametro (idParametro, nmParametro, vlReal) VALUES (52, 'PERCENTUAL DE DESCONTO QUE EXIGE JUSTIFICATIVA', 0);
