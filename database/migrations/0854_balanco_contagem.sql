-- The stock a line held when it was last scanned: the count is compared with
-- it, so a sale made between the start of the count and the scan of its shelf
-- is not taken away a second time when the count is finished.
ALTER TABLE estBalancoProduto ADD COLUMN qtEstoqueContagem INTEGER;
