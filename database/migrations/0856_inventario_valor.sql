-- The book value of an inventory line to the cent (what its movements say the
-- units cost), so the inventory file's unit cost is derived from it at the
-- precision the file allows and its lines add up to the books.
ALTER TABLE fisInventarioProduto ADD COLUMN vlTotal {MONEY};
