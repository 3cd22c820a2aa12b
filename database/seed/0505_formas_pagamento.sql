-- Demo payment methods of a fresh install: cash (key 1), a credit card with
-- its fees, financing (100), the down payment due on the sale date (101) and
-- the boleto (117), whose keys the sale and its checkouts rely on; one card
-- network and one terminal of it in the head-office shop.
INSERT INTO finRede (cdRede, nmRede) VALUES ('001', 'REDE DEMONSTRAÇÃO');

INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma,
  flBaixa, flContabilizaCaixa, flBaixaAutomatica, dsFormaPagamentoNFCeENotas)
  VALUES (1, 1, 'DINHEIRO', 1, 1, 1, 1, 1, 'Dinheiro');
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma, idRede,
  idBandeira, flTaxa, flBaixa, flContabilizaCaixa, flBaixaAutomatica, flHabilitaNSU, dsFormaPagamentoNFCeENotas)
  SELECT 2, 2, 'CARTÃO DE CRÉDITO', 2, 3, MAX(idRede), 1, 1, 1, 1, 1, 1, 'CartaoDeCredito'
  FROM finRede WHERE nmRede = 'REDE DEMONSTRAÇÃO';
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma,
  flEmiteCarne, flCobraJuros, flBaixa, flContabilizaCaixa, dsFormaPagamentoNFCeENotas)
  VALUES (100, 100, 'FINANCIAMENTO', 3, 16, 1, 1, 1, 1, 'Outros');
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma,
  flBaixa, flContabilizaCaixa, dsFormaPagamentoNFCeENotas)
  VALUES (101, 101, 'ENTRADA', 1, 1, 1, 1, 'Dinheiro');
INSERT INTO finFormaPagamento (idFormaPagamento, cdFormaPagamento, dsFormaPagamento, idTipoVenda, idTipoForma,
  flCobraJuros, flBaixa, flContabilizaCaixa, dsFormaPagamentoNFCeENotas)
  VALUES (117, 117, 'BOLETO', 3, 5, 1, 1, 1, 'BoletoBancario');

INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (2, 1, 2.5);
INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (2, 3, 3.2);
INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (2, 10, 4.9);

INSERT INTO finMaquineta (cdMaquineta, cdEstabelecimento, cdSerialPOS, idLoja, idRede, flDesativada)
  SELECT 'POS-01', '1020304050', 'SN0001', MAX(L.idLoja), MAX(R.idRede), 0
  FROM tbgLoja L, finRede R WHERE L.cdLoja = 1 AND R.nmRede = 'REDE DEMONSTRAÇÃO';

-- The keys above were given: the next method gets a key after them.
-- [postgres]
SELECT setval(pg_get_serial_sequence('finformapagamento', 'idformapagamento'),
  (SELECT MAX(idFormaPagamento) FROM finFormaPagamento) + 1, false);
-- [end]
