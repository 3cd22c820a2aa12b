-- The stock a line held when it was last scanned: the count is compared with
-- it, so a sale made between the start of the count and the scan of its shelf
-- is not taken away a second time when the count is finished.
ALTER TABLE estBalancoProduto ADD COLUMN qtEstoqueContagem INTEGER;

-- A shop has at most one pending count: two would each set the stock from
-- their own scans.
CREATE UNIQUE INDEX ux_estBalanco_pendente ON estBalanco (idLoja) WHERE flPendente = 1;
