-- The fiscal integration of the chain: where the fiscal-document manager's
-- local agent and cloud service answer, the software house named in every
-- document, the IBPT rate table and its on-line switch, and the card
-- payments announced to the payment integrator with their fiscal answers.

-- [postgres]
CREATE SCHEMA IF NOT EXISTS dbIBPT;
-- [end]

-- The system-wide properties. There is exactly one row (nnLinha is always 1),
-- so every reader sees the same values whichever way it reads them.
CREATE TABLE tbgPropriedades (
  idPropriedades {ID},
  nnLinha INTEGER NOT NULL DEFAULT 1 CHECK (nnLinha = 1),
  rtNeverStop VARCHAR(250),
  nnPortaNS INTEGER,
  rtManagerSaaS VARCHAR(250),
  nnPortaMS INTEGER,
  idSoftwareHouse INTEGER REFERENCES tbgPessoa (idPessoa),
  idDesenvolvedor INTEGER REFERENCES tbgPessoa (idPessoa)
);
CREATE UNIQUE INDEX ux_tbgPropriedades_linha ON tbgPropriedades (nnLinha);

-- The properties with the software house's CNPJ (cdCNPJ, also as cdCNPJSH)
-- and names.
CREATE VIEW vwPropriedades AS
  SELECT P.idPropriedades, P.rtNeverStop, P.nnPortaNS, P.rtManagerSaaS, P.nnPortaMS, P.idSoftwareHouse,
         P.idDesenvolvedor, J.cdCNPJ, J.cdCNPJ AS cdCNPJSH, J.nmRazaoSocial, S.nmPessoa AS nmFantasia
  FROM tbgPropriedades P
  LEFT JOIN tbgPessoa S ON S.idPessoa = P.idSoftwareHouse
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = P.idSoftwareHouse;

-- The IBPT rates per NCM and state, loaded from the table IBPT publishes. A
-- row applies from vigenciainicio (inclusive) to vigenciafim (exclusive); the
-- rates are percentages of the item's value.
CREATE TABLE dbIBPT.TabelaIBPT (
  idTabelaIBPT {ID},
  codigo VARCHAR(10) NOT NULL,
  idEstado INTEGER NOT NULL,
  descricao VARCHAR(500),
  vigenciainicio {DATETIME} NOT NULL,
  vigenciafim {DATETIME} NOT NULL,
  nacionalfederal NUMERIC(9,4) NOT NULL DEFAULT 0,
  estadual NUMERIC(9,4) NOT NULL DEFAULT 0,
  municipal NUMERIC(9,4) NOT NULL DEFAULT 0,
  versao VARCHAR(20)
);
-- [postgres]
CREATE INDEX ix_TabelaIBPT_ncm ON dbIBPT.TabelaIBPT (codigo, idEstado);
-- [end]
-- [sqlite]
CREATE INDEX dbIBPT.ix_TabelaIBPT_ncm ON TabelaIBPT (codigo, idEstado);
-- [end]

-- Row 51: the approximate taxes of the documents come from the IBPT service
-- (1) or from the table above (0).
ALTER TABLE tbgParametro ADD COLUMN vlBoolean {BOOL};
INSERT INTO tbgParametro (idParametro, nmParametro, vlBoolean) VALUES (51, 'CONSULTA DO IBPT ON-LINE', 0);

-- A card payment announced to the payment integrator: the payment line, the
-- integrator's queue id and the document number it was announced under.
CREATE TABLE fisEnvioPagamento (
  idEnvioPagamento {ID},
  idVendaFormaPagamento INTEGER NOT NULL REFERENCES tbgVendaFormaPagamento (idVendaFormaPagamento),
  cdPagamento INTEGER NOT NULL,
  nnDocumento VARCHAR(20),
  dtRegistro {DATETIME}
);
CREATE INDEX ix_fisEnvioPagamento_linha ON fisEnvioPagamento (idVendaFormaPagamento);

-- The integrator's answer to the fiscal answer that tied one announced
-- payment to one coupon. One answer per payment and coupon: a payment
-- answered for a coupon is never answered for it again.
CREATE TABLE fisRespostaFiscal (
  idRespostaFiscal {ID},
  nnProtocolo VARCHAR(30),
  cdRetorno VARCHAR(50),
  idCupomFiscal INTEGER NOT NULL REFERENCES fisCupomFiscal (idCupomFiscal),
  idUsuario INTEGER,
  idEnvioPagamento INTEGER NOT NULL REFERENCES fisEnvioPagamento (idEnvioPagamento),
  dtRegistro {DATETIME}
);
CREATE UNIQUE INDEX ux_fisRespostaFiscal_envio ON fisRespostaFiscal (idEnvioPagamento, idCupomFiscal);
