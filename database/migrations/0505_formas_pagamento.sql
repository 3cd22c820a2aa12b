-- Payment methods with their card fees per instalment count, the card
-- networks (acquirers) and the card terminals of each shop.

-- How a method's sale is paid: 1 cash, 2 card (a terminal at the shop), 3
-- instalments on the chain's own credit.
CREATE TABLE finTipoVenda (
  idTipoVenda INTEGER PRIMARY KEY,
  dsTipoVenda VARCHAR(50) NOT NULL
);
INSERT INTO finTipoVenda (idTipoVenda, dsTipoVenda) VALUES (1, 'À VISTA');
INSERT INTO finTipoVenda (idTipoVenda, dsTipoVenda) VALUES (2, 'CARTÃO');
INSERT INTO finTipoVenda (idTipoVenda, dsTipoVenda) VALUES (3, 'CREDIÁRIO');

-- The payment types of the fiscal documents: cdTipoForma is the code the
-- coupon, the NFC-e and the NF-e carry (tPag), dsFormaPagamentoNFCeENotas the
-- name eNotas gives it. Type 6 is the customer's credit at the chain; type 17
-- is the "no payment" of a note whose sale was paid already.
CREATE TABLE finTipoFormaPagamento (
  idTipoForma INTEGER PRIMARY KEY,
  cdTipoForma VARCHAR(2) NOT NULL,
  nmTipoForma VARCHAR(60) NOT NULL,
  dsFormaPagamentoNFCeENotas VARCHAR(50)
);
CREATE UNIQUE INDEX ux_finTipoFormaPagamento_codigo ON finTipoFormaPagamento (cdTipoForma);
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (1, '01', 'Dinheiro', 'Dinheiro');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (2, '02', 'Cheque', 'Cheque');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (3, '03', 'Cartão de Crédito', 'CartaoDeCredito');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (4, '04', 'Cartão de Débito', 'CartaoDeDebito');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (5, '15', 'Boleto Bancário', 'BoletoBancario');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (6, '05', 'Crédito Loja', 'CreditoLoja');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (7, '10', 'Vale Alimentação', 'ValeAlimentacao');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (8, '11', 'Vale Refeição', 'ValeRefeicao');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (9, '12', 'Vale Presente', 'ValePresente');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (10, '13', 'Vale Combustível', 'ValeCombustivel');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (11, '16', 'Depósito Bancário', 'DepositoBancario');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (12, '17', 'Pagamento Instantâneo (PIX)', 'PagamentoInstantaneoPIX');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (13, '18', 'Transferência Bancária, Carteira Digital', 'TransferenciaBancaria');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (14, '19', 'Programa de Fidelidade, Cashback, Crédito Virtual', 'ProgramaFidelidade');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (16, '99', 'Outros', 'Outros');
INSERT INTO finTipoFormaPagamento (idTipoForma, cdTipoForma, nmTipoForma, dsFormaPagamentoNFCeENotas) VALUES (17, '90', 'Sem Pagamento', 'SemPagamento');

-- Card brands, with the code the fiscal documents carry (tBand).
CREATE TABLE finBandeira (
  idBandeira INTEGER PRIMARY KEY,
  cdBandeira VARCHAR(2) NOT NULL,
  nmBandeira VARCHAR(50) NOT NULL
);
CREATE UNIQUE INDEX ux_finBandeira_codigo ON finBandeira (cdBandeira);
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (1, '01', 'Visa');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (2, '02', 'Mastercard');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (3, '03', 'American Express');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (4, '04', 'Sorocred');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (5, '05', 'Diners Club');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (6, '06', 'Elo');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (7, '07', 'Hipercard');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (8, '08', 'Aura');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (9, '09', 'Cabal');
INSERT INTO finBandeira (idBandeira, cdBandeira, nmBandeira) VALUES (99, '99', 'Outros');

-- Card networks (acquirers); cdRede is the acquirer's code in the documents.
CREATE TABLE finRede (
  idRede {ID},
  cdRede VARCHAR(3),
  nmRede VARCHAR(100) NOT NULL
);

-- Payment methods. Keys 1 (cash), 100 (financing), 101 and 117 (boleto) have
-- fixed roles in the sale and its checkouts. The code is the key, shown
-- padded; nnImagem is the picture of the method in the sale's lists.
CREATE TABLE finFormaPagamento (
  idFormaPagamento {ID},
  cdFormaPagamento INTEGER,
  dsFormaPagamento VARCHAR(100) NOT NULL,
  idTipoVenda INTEGER NOT NULL REFERENCES finTipoVenda (idTipoVenda),
  idTipoForma INTEGER REFERENCES finTipoFormaPagamento (idTipoForma),
  idRede INTEGER REFERENCES finRede (idRede),
  idBandeira INTEGER REFERENCES finBandeira (idBandeira),
  flEmiteCarne {BOOL} NOT NULL DEFAULT 0,
  flCobraJuros {BOOL} NOT NULL DEFAULT 0,
  flDesativada {BOOL} NOT NULL DEFAULT 0,
  nnImagem INTEGER,
  prcDesconto NUMERIC(9,4),
  flTaxa {BOOL} NOT NULL DEFAULT 0,
  flBaixa {BOOL} NOT NULL DEFAULT 0,
  flContabilizaCaixa {BOOL} NOT NULL DEFAULT 0,
  flBaixaAutomatica {BOOL} NOT NULL DEFAULT 0,
  flHabilitaNSU {BOOL} NOT NULL DEFAULT 0,
  flParcelamentoAvista {BOOL} NOT NULL DEFAULT 0,
  dsFormaPagamentoNFCeENotas VARCHAR(50),
  CHECK (prcDesconto IS NULL OR (prcDesconto >= 0 AND prcDesconto < 100))
);
CREATE INDEX ix_finFormaPagamento_rede ON finFormaPagamento (idRede);

-- The card-terminal fee of a method per instalment count, in percent; one
-- fee per count.
CREATE TABLE finTaxaFormaPagamento (
  idTaxaForma {ID},
  idFormaPagamento INTEGER NOT NULL REFERENCES finFormaPagamento (idFormaPagamento),
  qtParcelas INTEGER NOT NULL CHECK (qtParcelas > 0),
  vlTaxa NUMERIC(9,4) NOT NULL CHECK (vlTaxa > 0 AND vlTaxa <= 100)
);
CREATE UNIQUE INDEX ux_finTaxaFormaPagamento_parcelas ON finTaxaFormaPagamento (idFormaPagamento, qtParcelas);

-- Card terminals of the shops, each of one network.
CREATE TABLE finMaquineta (
  idMaquineta {ID},
  cdMaquineta VARCHAR(20) NOT NULL,
  cdEstabelecimento VARCHAR(30),
  cdSerialPOS VARCHAR(30),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idRede INTEGER NOT NULL REFERENCES finRede (idRede),
  flDesativada {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_finMaquineta_loja ON finMaquineta (idLoja);
CREATE INDEX ix_finMaquineta_rede ON finMaquineta (idRede);
