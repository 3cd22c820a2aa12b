-- The NF-e of a sale is found from its movements (which flow writes them,
-- whose exit they are) by the sale's link to it.
CREATE INDEX ix_tbgVenda_nfe ON tbgVenda (idNFe);
