-- "No partner agreement" keeps the key the agreement combos give it, so no
-- real agreement takes that key; a duplicata under it stores none. The
-- method of a duplicata's instalments (and of a sale on the chain's credit),
-- paid through the booklet, registered as any method is: its payment type
-- ("Outros", so the reports list it under its own name; type 6 is a
-- customer's credit from an earlier sale, which a sale spends), posted at
-- the cash desk and counted in the cash report and the sales map.
INSERT INTO tbgConvenio (idConvenio, nmConvenio)
  SELECT 42, 'SEM CONVÊNIO' WHERE NOT EXISTS (SELECT 1 FROM tbgConvenio WHERE idConvenio = 42);
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma,
  flEmiteCarne, flCobraJuros, flBaixa, flContabilizaCaixa, dsFormaPagamentoNFCeENotas)
  SELECT 99, 99, 'CREDIÁRIO', 3, 16, 1, 1, 1, 1, 'Outros'
  WHERE NOT EXISTS (SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = 99);
