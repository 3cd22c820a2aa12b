-- What the imports of the old system's files have already brought in, so a
-- file run again gives the same result as once: a file whose every run adds
-- (stock increments, stock movements) is known by its digest and refused the
-- second time; a document without a key of its own in the old system (a
-- customer without a valid document, a duplicata without a movement number)
-- is known by the digest of its file and its line, and is updated instead of
-- added again.
CREATE TABLE tbgImportacaoChave (
  idImportacaoChave {ID},
  tpImportacao VARCHAR(30) NOT NULL,
  dsChave VARCHAR(120) NOT NULL,
  idRegistro INTEGER,
  dtRegistro {DATETIME} NOT NULL,
  idUsuario INTEGER
);
CREATE UNIQUE INDEX ux_tbgImportacaoChave ON tbgImportacaoChave (tpImportacao, dsChave);
