-- Suppliers are persons; the catalogue and the supplier registration both
-- build on this row, each adding its own columns.
CREATE TABLE estFornecedor (
  idPessoa INTEGER PRIMARY KEY REFERENCES tbgPessoa (idPessoa),
  flAtivo {BOOL} NOT NULL DEFAULT 1
);
