-- The NF-e (model 55) of the chain: the note stored with its parties, CFOP,
-- freight and payment, its items with their taxes, the document it refers to
-- (a return), its correction letters and the number ranges voided at SEFAZ.
-- The situation columns are filled from what the fiscal service answers.

-- Who pays the freight (the NF-e's modFrete). With flTransportadora the
-- emitting shop carries the goods itself and is written as the carrier.
CREATE TABLE fisModalidadeFrete (
  idModalidadeFrete INTEGER PRIMARY KEY,
  cdModalidadeFrete INTEGER NOT NULL,
  dsModalidadeFrete VARCHAR(100) NOT NULL,
  flTransportadora {BOOL} NOT NULL DEFAULT 0
);
INSERT INTO fisModalidadeFrete VALUES (1, 0, 'CONTRATAÇÃO DO FRETE POR CONTA DO REMETENTE (CIF)', 0);
INSERT INTO fisModalidadeFrete VALUES (2, 1, 'CONTRATAÇÃO DO FRETE POR CONTA DO DESTINATÁRIO (FOB)', 0);
INSERT INTO fisModalidadeFrete VALUES (3, 2, 'CONTRATAÇÃO DO FRETE POR CONTA DE TERCEIROS', 0);
INSERT INTO fisModalidadeFrete VALUES (4, 3, 'TRANSPORTE PRÓPRIO POR CONTA DO REMETENTE', 1);
INSERT INTO fisModalidadeFrete VALUES (5, 4, 'TRANSPORTE PRÓPRIO POR CONTA DO DESTINATÁRIO', 0);
INSERT INTO fisModalidadeFrete VALUES (6, 9, 'SEM OCORRÊNCIA DE TRANSPORTE', 0);

-- IPI situation codes of an item.
CREATE TABLE fisCSTIPI (
  idCSTIPI INTEGER PRIMARY KEY,
  cdCSTIPI VARCHAR(2) NOT NULL,
  dsCSTIPI VARCHAR(250) NOT NULL
);
INSERT INTO fisCSTIPI VALUES (1, '00', 'Entrada com recuperação de crédito');
INSERT INTO fisCSTIPI VALUES (2, '01', 'Entrada tributada com alíquota zero');
INSERT INTO fisCSTIPI VALUES (3, '02', 'Entrada isenta');
INSERT INTO fisCSTIPI VALUES (4, '03', 'Entrada não-tributada');
INSERT INTO fisCSTIPI VALUES (5, '04', 'Entrada imune');
INSERT INTO fisCSTIPI VALUES (6, '05', 'Entrada com suspensão');
INSERT INTO fisCSTIPI VALUES (7, '49', 'Outras entradas');
INSERT INTO fisCSTIPI VALUES (8, '50', 'Saída tributada');
INSERT INTO fisCSTIPI VALUES (9, '51', 'Saída tributada com alíquota zero');
INSERT INTO fisCSTIPI VALUES (10, '52', 'Saída isenta');
INSERT INTO fisCSTIPI VALUES (11, '53', 'Saída não-tributada');
INSERT INTO fisCSTIPI VALUES (12, '54', 'Saída imune');
INSERT INTO fisCSTIPI VALUES (13, '55', 'Saída com suspensão');
INSERT INTO fisCSTIPI VALUES (14, '99', 'Outras saídas');

-- The IBGE code of a city, which the NF-e names cities by.
ALTER TABLE tbgCidade ADD COLUMN cdIBGE INTEGER;

-- The note (its emitter, recipient and total come with the duplicatas'
-- migration that follows). dsIDNota is the eNotas id, written before a send.
-- The situation follows the service's status text (nmSituacaoNFe).
ALTER TABLE fisNotaFiscalEletronica RENAME COLUMN idSituacao TO idSituacaoNFe;
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN cdSerie VARCHAR(50);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idCFOP INTEGER REFERENCES fisCFOP (idCFOP);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idModalidadeFrete INTEGER REFERENCES fisModalidadeFrete (idModalidadeFrete);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idTipoForma INTEGER REFERENCES finTipoFormaPagamento (idTipoForma);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idTransportadora INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dsOperacao VARCHAR(250);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dsInfAdicionais VARCHAR(2000);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN flSaida {BOOL} NOT NULL DEFAULT 1;
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN vlFrete {MONEY};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dtRegistro {DATETIME};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dtEmissao {DATETIME};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dtAutorizacao {DATETIME};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dtCancelamento {DATETIME};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN nnLote VARCHAR(50);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN nmSituacaoNFe VARCHAR(50);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN dsSituacao VARCHAR(300);
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idUsuario INTEGER;
CREATE INDEX ix_fisNotaFiscalEletronica_idnota ON fisNotaFiscalEletronica (dsIDNota);

-- An item: a shop's stock row, quantity (fractions allowed), unit price and
-- what the item adds or takes off, and its taxes. vlBaseICMS is the stored
-- ICMS base a return note keeps; null means quantity x price.
CREATE TABLE fisProdutoNFe (
  idProdutoNFe {ID},
  idNFe INTEGER NOT NULL REFERENCES fisNotaFiscalEletronica (idNFe),
  idProdutoLoja INTEGER NOT NULL REFERENCES estProdutoLoja (idProdutoLoja),
  nnItem INTEGER NOT NULL DEFAULT 0,
  qtProduto NUMERIC(15,4) NOT NULL,
  vlProduto {MONEY} NOT NULL,
  vlDesconto {MONEY},
  vlFrete {MONEY},
  vlOutrosCustos {MONEY},
  aliqICMS NUMERIC(7,4),
  vlBaseICMS {MONEY},
  vlICMS {MONEY},
  idCSTIPI INTEGER REFERENCES fisCSTIPI (idCSTIPI),
  cdEnqIPI VARCHAR(3),
  aliqIPI NUMERIC(7,4),
  vlIPI {MONEY},
  modBCST INTEGER,
  pMVAST NUMERIC(7,4),
  vBCST {MONEY},
  pICMSST NUMERIC(7,4),
  vICMSST {MONEY}
);
CREATE INDEX ix_fisProdutoNFe_nota ON fisProdutoNFe (idNFe);

-- The document a note refers to (the note whose goods a return sends back).
CREATE TABLE fisDocReferenciadoNFe (
  idDocReferenciado {ID},
  idNFe INTEGER NOT NULL REFERENCES fisNotaFiscalEletronica (idNFe),
  chDoc VARCHAR(44) NOT NULL
);
CREATE UNIQUE INDEX ux_fisDocReferenciadoNFe_nota ON fisDocReferenciadoNFe (idNFe);
CREATE VIEW vwDocReferenciadoNFe AS
  SELECT idDocReferenciado, idNFe, chDoc FROM fisDocReferenciadoNFe;

-- Correction letters of a note, numbered 1, 2, ... per note.
CREATE TABLE fisCartaCorrecao (
  idCartaCorrecao {ID},
  idNFe INTEGER NOT NULL REFERENCES fisNotaFiscalEletronica (idNFe),
  nnSequencia INTEGER NOT NULL,
  nnLote INTEGER,
  dsCorrecao {TEXT} NOT NULL,
  idUsuario INTEGER,
  dtRegistro {DATETIME} NOT NULL
);
CREATE UNIQUE INDEX ux_fisCartaCorrecao_sequencia ON fisCartaCorrecao (idNFe, nnSequencia);

-- Number ranges voided at SEFAZ, with the document that voided them.
CREATE TABLE fisNFeInutilizacao (
  idInutilizacao {ID},
  dsIDNota VARCHAR(30) NOT NULL,
  nrFaixaDe INTEGER NOT NULL,
  nrFaixaAte INTEGER NOT NULL,
  cdSerie VARCHAR(30),
  dsMotivo VARCHAR(250) NOT NULL,
  idUsuario INTEGER,
  dtRegistro {DATETIME} NOT NULL,
  dsJsonEnvio {TEXT}
);
