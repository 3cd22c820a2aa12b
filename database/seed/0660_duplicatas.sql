-- "No partner agreement" keeps the key the agreement combos give it, so no
-- real agreement takes that key; a duplicata under it stores none. The
-- method of a duplicata's instalments, paid through the booklet.
INSERT INTO tbgConvenio (idConvenio, nmConvenio)
  SELECT 42, 'SEM CONVÊNIO' WHERE NOT EXISTS (SELECT 1 FROM tbgConvenio WHERE idConvenio = 42);
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, flEmiteCarne, flCobraJuros)
  SELECT 99, 99, 'CREDIÁRIO', 3, 1, 1 WHERE NOT EXISTS (SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = 99);
