-- A movement line that left a shop's stock below zero, as the product's
-- registration allows for a sale or an exit NF-e, keeps the operation it was
-- written under; every other line has none (the stock procedures refuse a
-- line that would leave the stock below zero).
ALTER TABLE estMovimentoProduto ADD COLUMN cdOperacaoNegativo INTEGER;
