-- A movement line keeps its total as its document states it (a supplier
-- note's item vProd, which its emitter may have rounded its own way); none
-- means quantity × unit value to the cent.
ALTER TABLE estMovimentoProduto ADD COLUMN vlTotal {MONEY};
