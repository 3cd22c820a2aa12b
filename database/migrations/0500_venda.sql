-- The sale header: who buys, where, when, through whom and how it is paid,
-- with its events, the lookups the sale entry chooses from and the fiscal
-- documents its list shows. The status column is the financial status the
-- base already has (tbgVenda.idStatusFinanceiro, read as idStatus).

-- How a sale is paid: 1 cash, 2 card, 3 instalments on credit.
CREATE TABLE tbgTipoVenda (
  idTipoVenda INTEGER PRIMARY KEY,
  nmTipoVenda VARCHAR(50) NOT NULL
);
INSERT INTO tbgTipoVenda (idTipoVenda, nmTipoVenda) VALUES (1, 'À VISTA');
INSERT INTO tbgTipoVenda (idTipoVenda, nmTipoVenda) VALUES (2, 'CARTÃO');
INSERT INTO tbgTipoVenda (idTipoVenda, nmTipoVenda) VALUES (3, 'CREDIÁRIO');

-- How the instalments of a sale are collected.
CREATE TABLE finTipoCobranca (
  idTipoCobranca {ID},
  nmTipoCobranca VARCHAR(100) NOT NULL
);
INSERT INTO finTipoCobranca (nmTipoCobranca) VALUES ('BOLETO BANCÁRIO');
INSERT INTO finTipoCobranca (nmTipoCobranca) VALUES ('CARNÊ');

-- Whether the customer of a sale pays on time, as the collection sets it.
CREATE TABLE tbgStatusAdimplencia (
  idStatusAdimplencia {ID},
  nmStatusAdimplencia VARCHAR(50) NOT NULL
);
INSERT INTO tbgStatusAdimplencia (nmStatusAdimplencia) VALUES ('ADIMPLENTE');
INSERT INTO tbgStatusAdimplencia (nmStatusAdimplencia) VALUES ('INADIMPLENTE');

-- The header. cdVenda (added earlier) is numbered by SQ_cdVenda.
ALTER TABLE tbgVenda ADD COLUMN flPessoaFisica {BOOL} NOT NULL DEFAULT 1;
ALTER TABLE tbgVenda ADD COLUMN dtVenda {DATETIME};
ALTER TABLE tbgVenda ADD COLUMN dtFaturamento {DATETIME};
ALTER TABLE tbgVenda ADD COLUMN idPessoa INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE tbgVenda ADD COLUMN idLoja INTEGER REFERENCES tbgLoja (idLoja);
ALTER TABLE tbgVenda ADD COLUMN idUnidade INTEGER REFERENCES tbgUnidade (idUnidade);
ALTER TABLE tbgVenda ADD COLUMN idVendedor INTEGER REFERENCES segUsuario (idPessoa);
ALTER TABLE tbgVenda ADD COLUMN idConsultor INTEGER REFERENCES segUsuario (idPessoa);
ALTER TABLE tbgVenda ADD COLUMN idConvenio INTEGER REFERENCES tbgConvenio (idConvenio);
ALTER TABLE tbgVenda ADD COLUMN idUsuario INTEGER;
ALTER TABLE tbgVenda ADD COLUMN idTipoVenda INTEGER REFERENCES tbgTipoVenda (idTipoVenda);
ALTER TABLE tbgVenda ADD COLUMN idTipoCobranca INTEGER REFERENCES finTipoCobranca (idTipoCobranca);
ALTER TABLE tbgVenda ADD COLUMN nmFavorecido VARCHAR(200);
ALTER TABLE tbgVenda ADD COLUMN idAvalista1 INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE tbgVenda ADD COLUMN idAvalista2 INTEGER REFERENCES tbgPessoa (idPessoa);
-- An employee of the payroll database (another database: no reference).
ALTER TABLE tbgVenda ADD COLUMN idVendedorZorvi INTEGER;
ALTER TABLE tbgVenda ADD COLUMN idNFe INTEGER;
ALTER TABLE tbgVenda ADD COLUMN idStatusAdimplencia INTEGER REFERENCES tbgStatusAdimplencia (idStatusAdimplencia);
-- A credit the customer holds from a warranty on this sale.
ALTER TABLE tbgVenda ADD COLUMN vlCredito {MONEY};
ALTER TABLE tbgVenda ADD COLUMN dtRegistro {DATETIME};
CREATE INDEX ix_tbgVenda_loja ON tbgVenda (idLoja, dtVenda);
CREATE INDEX ix_tbgVenda_pessoa ON tbgVenda (idPessoa);
CREATE UNIQUE INDEX ux_tbgVenda_codigo ON tbgVenda (cdVenda);
CREATE SEQUENCE SQ_cdVenda START WITH 1;
-- Codes given before the sequence existed stay taken.
-- [postgres]
SELECT setval('sq_cdvenda', COALESCE((SELECT MAX(cdVenda) FROM tbgVenda), 0) + 1, false);
-- [sqlite]
UPDATE ivelo_sequence SET value = COALESCE((SELECT MAX(cdVenda) FROM tbgVenda), 0) WHERE name = 'sq_cdvenda';
-- [end]

-- Every change of a header, with the fields changed and the login that did it.
CREATE TABLE tbgVendaAlteracao (
  idVendaAlteracao {ID},
  idVenda INTEGER NOT NULL,
  dsAlteracao {TEXT},
  nmLoginConectado VARCHAR(20),
  idUsuario INTEGER,
  dtAlteracao {DATETIME} NOT NULL
);
CREATE INDEX ix_tbgVendaAlteracao_venda ON tbgVendaAlteracao (idVenda);

-- What was done to a sale, when and by whom (idPessoa is the acting user).
CREATE TABLE tbgTipoEvento (
  idTipoEvento INTEGER PRIMARY KEY,
  nmTipoEvento VARCHAR(100) NOT NULL
);
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (2, 'DESCONTO / BOLETO');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (3, 'VENDEDOR ZORVI');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (5, 'FATURAS');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (6, 'EMISSÃO FISCAL');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (7, 'CANCELAMENTO FISCAL');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (8, 'REIMPRESSÃO FISCAL');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (9, 'ENVIO FISCAL');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (10, 'STATUS DA VENDA');

CREATE TABLE tbgEventoVenda (
  idEventoVenda {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  idTipoEvento INTEGER NOT NULL REFERENCES tbgTipoEvento (idTipoEvento),
  dsEvento VARCHAR(350),
  dtEvento {DATETIME} NOT NULL,
  idPessoa INTEGER
);
CREATE INDEX ix_tbgEventoVenda_venda ON tbgEventoVenda (idVenda, dtEvento);

-- The fiscal documents of a sale, with what the sale list shows of them; the
-- fiscal subsystem adds the rest of their columns. A coupon's status follows
-- its events: 1 emitted, 2 cancelled, 7 emitted with error. An NFC-e's and
-- an NF-e's situation is fisSituacaoNFe's (1 authorised, 2 cancelled...).
CREATE TABLE fisCupomFiscal (
  idCupomFiscal {ID},
  cdCupomFiscal VARCHAR(10),
  chCupomFiscal VARCHAR(44),
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idStatusCupomFiscal INTEGER,
  dsIDNota VARCHAR(50),
  idUsuario INTEGER,
  dtRegistro {DATETIME}
);
CREATE INDEX ix_fisCupomFiscal_venda ON fisCupomFiscal (idVenda);

CREATE TABLE fisNotaFiscalConsumidor (
  idNFC {ID},
  cdNFC VARCHAR(20),
  chNFC VARCHAR(50),
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idSituacao INTEGER,
  dsIDNota VARCHAR(50)
);
CREATE INDEX ix_fisNotaFiscalConsumidor_venda ON fisNotaFiscalConsumidor (idVenda);

CREATE TABLE fisNotaFiscalEletronica (
  idNFe {ID},
  cdNFE VARCHAR(20),
  chNFE VARCHAR(44),
  idSituacao INTEGER,
  dsIDNota VARCHAR(100)
);

-- The fiscal document a sale's list shows: of its latest coupon, its latest
-- authorised or cancelled NFC-e and its NF-e, the one with the highest key
-- (the kind breaks a tie). flCupomEmitido is that document's situation.
CREATE VIEW vwDocumentoFiscalVenda AS
  SELECT C.idVenda, C.idCupomFiscal * 4 + 1 AS nnOrdem, C.cdCupomFiscal AS cdCupom, C.chCupomFiscal AS chCupom,
         'Cupom Fiscal' AS nmTipo, COALESCE(C.idStatusCupomFiscal, 0) AS flCupomEmitido
  FROM fisCupomFiscal C
  WHERE C.idCupomFiscal = (SELECT MAX(X.idCupomFiscal) FROM fisCupomFiscal X WHERE X.idVenda = C.idVenda)
  UNION ALL
  SELECT N.idVenda, N.idNFC * 4 + 2, N.cdNFC, N.chNFC, 'Nota Fiscal Consumidor', N.idSituacao
  FROM fisNotaFiscalConsumidor N
  WHERE N.idNFC = (SELECT MAX(X.idNFC) FROM fisNotaFiscalConsumidor X WHERE X.idVenda = N.idVenda AND X.idSituacao IN (1, 2))
  UNION ALL
  SELECT V.idVenda, E.idNFe * 4 + 3, E.cdNFE, E.chNFE, 'Nota Fiscal Eletrônica', 1
  FROM tbgVenda V
  INNER JOIN fisNotaFiscalEletronica E ON E.idNFe = V.idNFe;

-- The sale as its list and its operations read it: the header, the shop's
-- back-dating limit and fiscal route, the seller, the status names and the
-- fiscal document shown.
CREATE VIEW vwDetalhamentoVenda AS
  SELECT V.idVenda, V.cdVenda, V.dtVenda, COALESCE(V.dtFaturamento, V.dtVenda) AS dtFaturamento, V.dtRegistro,
         V.flPessoaFisica, V.idPessoa, V.idLoja, V.idUnidade, V.idVendedor, V.idConsultor, V.idConvenio,
         V.idUsuario, V.idTipoVenda, V.idTipoCobranca, V.nmFavorecido, V.idAvalista1, V.idAvalista2,
         V.idVendedorZorvi, V.idNFe, V.vlCredito, V.idStatusFinanceiro AS idStatus, S.nmStatusFinanceiro AS nmStatus,
         V.idStatusAdimplencia, TV.idTipoVenda AS idTipoFormaPagamento,
         COALESCE(D.flCupomEmitido, 0) AS flCupomEmitido, D.cdCupom, D.chCupom, D.nmTipo
  FROM tbgVenda V
  INNER JOIN finStatusFinanceiro S ON S.idStatusFinanceiro = V.idStatusFinanceiro
  LEFT JOIN tbgTipoVenda TV ON TV.idTipoVenda = V.idTipoVenda
  LEFT JOIN vwDocumentoFiscalVenda D ON D.idVenda = V.idVenda
    AND D.nnOrdem = (SELECT MAX(X.nnOrdem) FROM vwDocumentoFiscalVenda X WHERE X.idVenda = V.idVenda);

-- The two guarantors of a sale, as the sale entry shows them.
CREATE VIEW vwAvalistaVenda AS
  SELECT V.idVenda, V.idAvalista1, V.idAvalista2,
         P1.nmPessoa AS nmAvalista1, F1.cdCPF AS cdCPFAvalista1, P1.cdTelefoneC1 AS cdTelefoneC1Avalista1,
         P1.cdTelefoneC2 AS cdTelefoneC2Avalista1, P1.cdTelefoneFixo AS cdTelefoneFixoAvalista1,
         CASE WHEN P1.idPessoa IS NULL THEN NULL
              ELSE COALESCE(E1.nmLogradouro, '') || ', ' || COALESCE(P1.nnEndereco, '') || ' | ' || COALESCE(E1.nmCidade, '')
                   || '-' || COALESCE(E1.sgEstado, '') END AS EnderecoAvalista1,
         P2.nmPessoa AS nmAvalista2, F2.cdCPF AS cdCPFAvalista2, P2.cdTelefoneC1 AS cdTelefoneC1Avalista2,
         P2.cdTelefoneC2 AS cdTelefoneC2Avalista2, P2.cdTelefoneFixo AS cdTelefoneFixoAvalista2,
         CASE WHEN P2.idPessoa IS NULL THEN NULL
              ELSE COALESCE(E2.nmLogradouro, '') || ', ' || COALESCE(P2.nnEndereco, '') || ' | ' || COALESCE(E2.nmCidade, '')
                   || '-' || COALESCE(E2.sgEstado, '') END AS EnderecoAvalista2
  FROM tbgVenda V
  LEFT JOIN tbgPessoa P1 ON P1.idPessoa = V.idAvalista1
  LEFT JOIN tbgPessoaFisica F1 ON F1.idPessoa = V.idAvalista1
  LEFT JOIN vwEndereco E1 ON E1.idLogradouro = P1.idLogradouro
  LEFT JOIN tbgPessoa P2 ON P2.idPessoa = V.idAvalista2
  LEFT JOIN tbgPessoaFisica F2 ON F2.idPessoa = V.idAvalista2
  LEFT JOIN vwEndereco E2 ON E2.idLogradouro = P2.idLogradouro;

-- The delivery protocol a warranty link stands on: who opened it, for whom,
-- about which sale.
ALTER TABLE proProtocoloEntrega ADD COLUMN idUsuarioCadastro INTEGER;
ALTER TABLE proProtocoloEntrega ADD COLUMN idUsuarioRecebe INTEGER;
ALTER TABLE proProtocoloEntrega ADD COLUMN dsDescricaoProtocolo VARCHAR(200);
ALTER TABLE proProtocoloEntrega ADD COLUMN idVenda INTEGER;
ALTER TABLE proProtocoloEntrega ADD COLUMN dtCadastro {DATETIME};

-- Operations the sale entry tests or gives to its controls.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000074, 'Ativar / Cancelar Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000074);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000075, 'Negociar Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000075);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000084, 'Alterar Venda Faturada' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000084);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000085, 'Remover Pagamento da Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000085);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000098, 'Gerar Faturas' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000098);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000099, 'Emitir Cupom Fiscal' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000099);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000108, 'Alterar Vendedor Zorvi' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000108);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000115, 'Nota Fiscal do Consumidor' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000115);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000153, 'Desativar Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000153);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000169, 'Gerar Boleto' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000169);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000170, 'Cancelar Boleto' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000170);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000219, 'Imprimir Boleto' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000219);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000231, 'Alterar Valores da Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000231);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000233, 'Gerar Movimentos da Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000233);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000239, 'Alterar Produto Vendido' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000239);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000247, 'Emitir Nota Fiscal Eletrônica' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000247);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000262, 'Excluir Faturas' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000262);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000264, 'Venda Retroativa / Alterar Data da Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000264);
