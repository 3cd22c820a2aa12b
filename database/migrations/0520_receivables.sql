-- The receivables ledger: instalments of sales, duplicatas and financial
-- entries with what a posting writes, multi-method payments, agreements and
-- their links, the delinquency bands with the rule that keeps them, and the
-- views the cash desk, the reports and the bank files read.

-- Fixed parameters of the chain, by number. Row 53 is the number of days after
-- an agreement instalment's due date at which the agreement counts as broken.
CREATE TABLE tbgParametro (
  idParametro INTEGER PRIMARY KEY,
  nmParametro VARCHAR(100) NOT NULL,
  vlInteger INTEGER,
  vlTexto VARCHAR(250)
);
INSERT INTO tbgParametro (idParametro, nmParametro, vlInteger) VALUES (53, 'DIAS APÓS O VENCIMENTO PARA QUEBRA DE ACORDO', 10);

-- What a sale's or duplicata's history can say. Codes 1 (agreement), 12
-- (warranty) and 14 (agreement broken, written by the database) have fixed
-- meanings; the sale form's codes were seeded with it.
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (1, 'ACORDO');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (12, 'SOLICITAÇÃO DE GARANTIA');
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (14, 'QUEBRA DE ACORDO');
-- The fiscal note an event may name (warranty events leave it empty).
ALTER TABLE tbgEventoVenda ADD COLUMN idNota INTEGER;

-- The duplicata as the ledger reads it: its code (numbered by SQ_cdDuplicata),
-- customer, shop, seller and band; its registration adds the rest.
ALTER TABLE finDuplicata ADD COLUMN cdDuplicata INTEGER;
ALTER TABLE finDuplicata ADD COLUMN dtRegistro {DATETIME};
ALTER TABLE finDuplicata ADD COLUMN idPessoa INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE finDuplicata ADD COLUMN idLoja INTEGER REFERENCES tbgLoja (idLoja);
ALTER TABLE finDuplicata ADD COLUMN idUnidade INTEGER REFERENCES tbgUnidade (idUnidade);
ALTER TABLE finDuplicata ADD COLUMN idVendedor INTEGER;
ALTER TABLE finDuplicata ADD COLUMN idStatusAdimplencia INTEGER REFERENCES tbgStatusAdimplencia (idStatusAdimplencia);
CREATE UNIQUE INDEX ux_finDuplicata_codigo ON finDuplicata (cdDuplicata);
CREATE SEQUENCE SQ_cdDuplicata START WITH 1;

-- Agreement statuses. 1 standing and 2 settled count as standing agreements;
-- 3 broken (an instalment still open past its deadline); 4 cancelled.
CREATE TABLE finStatusAcordo (
  idStatusAcordo INTEGER PRIMARY KEY,
  nmStatusAcordo VARCHAR(50) NOT NULL,
  flCancelado {BOOL} NOT NULL DEFAULT 0
);
INSERT INTO finStatusAcordo (idStatusAcordo, nmStatusAcordo, flCancelado) VALUES (1, 'EM ANDAMENTO', 0);
INSERT INTO finStatusAcordo (idStatusAcordo, nmStatusAcordo, flCancelado) VALUES (2, 'QUITADO', 0);
INSERT INTO finStatusAcordo (idStatusAcordo, nmStatusAcordo, flCancelado) VALUES (3, 'QUEBRADO', 0);
INSERT INTO finStatusAcordo (idStatusAcordo, nmStatusAcordo, flCancelado) VALUES (4, 'CANCELADO', 1);

CREATE TABLE finAcordo (
  idAcordo {ID},
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idDuplicata INTEGER REFERENCES finDuplicata (idDuplicata),
  idFuncionario INTEGER,
  idUsuarioGrava INTEGER,
  dtAcordo {DATETIME} NOT NULL,
  dtRegistro {DATETIME} NOT NULL,
  vlOriginal {MONEY} NOT NULL,
  vlMulta {MONEY},
  vlDesconto {MONEY},
  dsObservacao VARCHAR(250),
  idStatusAdimplencia INTEGER REFERENCES tbgStatusAdimplencia (idStatusAdimplencia),
  idStatusAcordo INTEGER NOT NULL REFERENCES finStatusAcordo (idStatusAcordo),
  dtCancelamento {DATETIME},
  nmLoginCancelamento VARCHAR(20),
  CHECK ((idVenda IS NULL) <> (idDuplicata IS NULL))
);
CREATE INDEX ix_finAcordo_venda ON finAcordo (idVenda);
CREATE INDEX ix_finAcordo_duplicata ON finAcordo (idDuplicata);

-- The instalments an agreement governs. flCriada: the agreement created the
-- instalment; otherwise it took over an existing one, whose due date and
-- former agreement are kept to be restored if the agreement is cancelled.
CREATE TABLE finFaturaAcordo (
  idFaturaAcordo {ID},
  idAcordo INTEGER NOT NULL REFERENCES finAcordo (idAcordo),
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura),
  dtVencimentoQA {DATETIME},
  flCriada {BOOL} NOT NULL DEFAULT 0,
  dtVencimentoAnterior {DATETIME},
  idAcordoAnterior INTEGER
);
CREATE UNIQUE INDEX ux_finFaturaAcordo ON finFaturaAcordo (idAcordo, idFatura);
CREATE INDEX ix_finFaturaAcordo_fatura ON finFaturaAcordo (idFatura);

-- The instalment as postings and agreements write it. An instalment belongs to
-- exactly one of a sale, a duplicata or a financial entry (checked by its
-- insert procedures). idUsuario is the user who posted it (at creation, who
-- created it); idAcordoExclusao the agreement that replaced it (flExcluida).
ALTER TABLE tbgFatura ADD COLUMN idMovimentoFinanceiro INTEGER;
ALTER TABLE tbgFatura ADD COLUMN vlFaturaTaxa {MONEY};
ALTER TABLE tbgFatura ADD COLUMN prcDesconto NUMERIC(9,4);
ALTER TABLE tbgFatura ADD COLUMN idLojaLanca INTEGER REFERENCES tbgLoja (idLoja);
ALTER TABLE tbgFatura ADD COLUMN vlJuros {MONEY};
ALTER TABLE tbgFatura ADD COLUMN cdAutorizacaoMaquineta VARCHAR(20);
ALTER TABLE tbgFatura ADD COLUMN idUsuario INTEGER;
ALTER TABLE tbgFatura ADD COLUMN idAcordo INTEGER REFERENCES finAcordo (idAcordo);
ALTER TABLE tbgFatura ADD COLUMN idAcordoExclusao INTEGER REFERENCES finAcordo (idAcordo);
ALTER TABLE tbgFatura ADD COLUMN dtRegistro {DATETIME};
CREATE INDEX ix_tbgFatura_movimento ON tbgFatura (idMovimentoFinanceiro);
CREATE INDEX ix_tbgFatura_aberta ON tbgFatura (dtVencimento) WHERE vlPago IS NULL AND flExcluida = 0;

-- One payment received with two or more methods: the methods' amounts, and the
-- instalments it settled.
CREATE TABLE finPagamento (
  idPagamento {ID},
  idUsuario INTEGER NOT NULL,
  vlRecebido {MONEY} NOT NULL CHECK (vlRecebido > 0),
  dtRegistro {DATETIME} NOT NULL
);
CREATE TABLE finPagamentoFormaPagamento (
  idPagamentoFormaPagamento {ID},
  idPagamento INTEGER NOT NULL REFERENCES finPagamento (idPagamento),
  idFormaPagamento INTEGER NOT NULL REFERENCES finFormaPagamento (idFormaPagamento),
  vlPagamento {MONEY} NOT NULL CHECK (vlPagamento > 0),
  cdAutorizacao VARCHAR(50),
  cdNSU VARCHAR(50)
);
CREATE INDEX ix_finPagamentoFormaPagamento_pagamento ON finPagamentoFormaPagamento (idPagamento);
CREATE TABLE finPagamentoFatura (
  idFaturaPagamento {ID},
  idPagamento INTEGER NOT NULL REFERENCES finPagamento (idPagamento),
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura)
);
CREATE UNIQUE INDEX ux_finPagamentoFatura ON finPagamentoFatura (idPagamento, idFatura);
CREATE INDEX ix_finPagamentoFatura_fatura ON finPagamentoFatura (idFatura);

-- The audit keeps the new columns too: the triggers are made again with them.
ALTER TABLE segFaturaBAK ADD COLUMN idMovimentoFinanceiro INTEGER;
ALTER TABLE segFaturaBAK ADD COLUMN vlFaturaTaxa {MONEY};
ALTER TABLE segFaturaBAK ADD COLUMN prcDesconto NUMERIC(9,4);
ALTER TABLE segFaturaBAK ADD COLUMN idLojaLanca INTEGER;
ALTER TABLE segFaturaBAK ADD COLUMN vlJuros {MONEY};
ALTER TABLE segFaturaBAK ADD COLUMN cdAutorizacaoMaquineta VARCHAR(20);
ALTER TABLE segFaturaBAK ADD COLUMN idUsuario INTEGER;
ALTER TABLE segFaturaBAK ADD COLUMN idAcordo INTEGER;
ALTER TABLE segFaturaBAK ADD COLUMN idAcordoExclusao INTEGER;

-- [postgres]
CREATE OR REPLACE FUNCTION trg_tbgFatura_segFaturaBAK() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida,
                            idMovimentoFinanceiro, vlFaturaTaxa, prcDesconto, idLojaLanca, vlJuros,
                            cdAutorizacaoMaquineta, idUsuario, idAcordo, idAcordoExclusao)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), CASE WHEN TG_OP = 'INSERT' THEN 'I' ELSE 'A' END,
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA'
               WHEN NEW.idMovimentoFinanceiro IS NOT NULL THEN 'LANCAMENTO' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida, NEW.idMovimentoFinanceiro, NEW.vlFaturaTaxa, NEW.prcDesconto,
          NEW.idLojaLanca, NEW.vlJuros, NEW.cdAutorizacaoMaquineta, NEW.idUsuario, NEW.idAcordo, NEW.idAcordoExclusao);
  RETURN NULL;
END
$$;
-- [end]
-- [sqlite]
DROP TRIGGER tg_tbgFatura_segFaturaBAK_I;
DROP TRIGGER tg_tbgFatura_segFaturaBAK_A;
CREATE TRIGGER tg_tbgFatura_segFaturaBAK_I AFTER INSERT ON tbgFatura
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida,
                            idMovimentoFinanceiro, vlFaturaTaxa, prcDesconto, idLojaLanca, vlJuros,
                            cdAutorizacaoMaquineta, idUsuario, idAcordo, idAcordoExclusao)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), 'I',
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA'
               WHEN NEW.idMovimentoFinanceiro IS NOT NULL THEN 'LANCAMENTO' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida, NEW.idMovimentoFinanceiro, NEW.vlFaturaTaxa, NEW.prcDesconto,
          NEW.idLojaLanca, NEW.vlJuros, NEW.cdAutorizacaoMaquineta, NEW.idUsuario, NEW.idAcordo, NEW.idAcordoExclusao);
END;
CREATE TRIGGER tg_tbgFatura_segFaturaBAK_A AFTER UPDATE ON tbgFatura
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida,
                            idMovimentoFinanceiro, vlFaturaTaxa, prcDesconto, idLojaLanca, vlJuros,
                            cdAutorizacaoMaquineta, idUsuario, idAcordo, idAcordoExclusao)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), 'A',
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA'
               WHEN NEW.idMovimentoFinanceiro IS NOT NULL THEN 'LANCAMENTO' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida, NEW.idMovimentoFinanceiro, NEW.vlFaturaTaxa, NEW.prcDesconto,
          NEW.idLojaLanca, NEW.vlJuros, NEW.cdAutorizacaoMaquineta, NEW.idUsuario, NEW.idAcordo, NEW.idAcordoExclusao);
END;
-- [end]

-- Every instalment with its owner's customer, shop and unit.
CREATE VIEW vwFatura AS
  SELECT F.idFatura, F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro,
         COALESCE(V.idPessoa, D.idPessoa) AS idPessoa, COALESCE(V.idLoja, D.idLoja) AS idLoja,
         COALESCE(V.idUnidade, D.idUnidade) AS idUnidade,
         F.idFormaPagamento, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, F.prcDesconto, F.idLojaLanca,
         F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, F.idFormaPagamentoBaixa, F.cdAutorizacaoMaquineta, F.idUsuario,
         F.idLojaBaixa, F.idUnidadeBaixa, F.idAcordo, F.flExcluida, F.dtRegistro
  FROM tbgFatura F
  LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda
  LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata;

-- Per sale and per duplicata with instalments: how many are paid, open and
-- overdue (open with the due date reached). Instalments an agreement replaced
-- are not counted.
CREATE VIEW vwFaturaPagaVencida_Venda AS
  SELECT F.idVenda,
         SUM(CASE WHEN F.vlPago IS NOT NULL THEN 1 ELSE 0 END) AS qtdPagas,
         SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END) AS qtdAbertas,
         SUM(CASE WHEN F.vlPago IS NULL AND F.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END) AS qtdVencidas
  FROM tbgFatura F
  WHERE F.idVenda IS NOT NULL AND F.flExcluida = 0
  GROUP BY F.idVenda;
CREATE VIEW vwFaturaPagaVencida_Duplicata AS
  SELECT F.idDuplicata,
         SUM(CASE WHEN F.vlPago IS NOT NULL THEN 1 ELSE 0 END) AS qtdPagas,
         SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END) AS qtdAbertas,
         SUM(CASE WHEN F.vlPago IS NULL AND F.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END) AS qtdVencidas
  FROM tbgFatura F
  WHERE F.idDuplicata IS NOT NULL AND F.flExcluida = 0
  GROUP BY F.idDuplicata;

-- The instalments of a booklet with what the cash desk charges today: the
-- booklet code (sale code + "-1", duplicata code + "-2"), the shop's interest
-- and grace days, the early-payment discount (until the grace ends), the
-- interest (monthly rate over 30 days, per day after the grace) and whether
-- the due date was reached. Amounts are rounded to the cent, as posted.
-- [postgres]
CREATE VIEW vwFaturaCarne AS
  SELECT X.*,
         CASE WHEN X.dtFimCarencia < ivelo_now() THEN CAST(0 AS NUMERIC(15,2))
              ELSE CAST(ROUND(X.vlFatura * COALESCE(X.prcDesconto, 0) / 100, 2) AS NUMERIC(15,2)) END AS vlDescontoCarne,
         CASE WHEN X.dtFimCarencia < ivelo_now()
              THEN CAST(ROUND(X.vlFatura * COALESCE(X.vlJurosLoja, 0) * (CAST(ivelo_now() AS DATE) - CAST(X.dtFimCarencia AS DATE)) / 3000, 2) AS NUMERIC(15,2))
              ELSE CAST(0 AS NUMERIC(15,2)) END AS vlMulta,
         CASE WHEN X.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END AS flFaturaVencida
  FROM (
    SELECT 1 AS flVenda, F.idVenda AS id, CAST(V.cdVenda AS TEXT) || '-1' AS cdCarne, F.idFatura, F.cdReferencia,
           F.vlFatura, F.dtVencimento, F.vlPago, F.dtPago, F.idFormaPagamento, F.prcDesconto,
           E.vlJuros AS vlJurosLoja, COALESCE(E.qtDiasJuros, 0) AS qtDiasJuros,
           F.dtVencimento + COALESCE(E.qtDiasJuros, 0) * INTERVAL '1 day' AS dtFimCarencia
    FROM tbgFatura F
    INNER JOIN tbgVenda V ON V.idVenda = F.idVenda
    LEFT JOIN vwParametroLoja E ON E.idLoja = V.idLoja
    WHERE F.flExcluida = 0
    UNION ALL
    SELECT 0, F.idDuplicata, CAST(D.cdDuplicata AS TEXT) || '-2', F.idFatura, F.cdReferencia,
           F.vlFatura, F.dtVencimento, F.vlPago, F.dtPago, F.idFormaPagamento, F.prcDesconto,
           E.vlJuros, COALESCE(E.qtDiasJuros, 0),
           F.dtVencimento + COALESCE(E.qtDiasJuros, 0) * INTERVAL '1 day'
    FROM tbgFatura F
    INNER JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
    LEFT JOIN vwParametroLoja E ON E.idLoja = D.idLoja
    WHERE F.flExcluida = 0
  ) X;
-- [end]
-- [sqlite]
CREATE VIEW vwFaturaCarne AS
  SELECT X.*,
         CASE WHEN X.dtFimCarencia < ivelo_now() THEN 0
              ELSE ROUND(X.vlFatura * COALESCE(X.prcDesconto, 0) / 100.0 + 0.0000001, 2) END AS vlDescontoCarne,
         CASE WHEN X.dtFimCarencia < ivelo_now()
              THEN ROUND(X.vlFatura * COALESCE(X.vlJurosLoja, 0)
                         * CAST(julianday(date(ivelo_now())) - julianday(date(X.dtFimCarencia)) AS INTEGER) / 3000.0 + 0.0000001, 2)
              ELSE 0 END AS vlMulta,
         CASE WHEN datetime(X.dtVencimento) <= ivelo_now() THEN 1 ELSE 0 END AS flFaturaVencida
  FROM (
    SELECT 1 AS flVenda, F.idVenda AS id, CAST(V.cdVenda AS TEXT) || '-1' AS cdCarne, F.idFatura, F.cdReferencia,
           F.vlFatura, F.dtVencimento, F.vlPago, F.dtPago, F.idFormaPagamento, F.prcDesconto,
           E.vlJuros AS vlJurosLoja, COALESCE(E.qtDiasJuros, 0) AS qtDiasJuros,
           datetime(F.dtVencimento, COALESCE(E.qtDiasJuros, 0) || ' days') AS dtFimCarencia
    FROM tbgFatura F
    INNER JOIN tbgVenda V ON V.idVenda = F.idVenda
    LEFT JOIN vwParametroLoja E ON E.idLoja = V.idLoja
    WHERE F.flExcluida = 0
    UNION ALL
    SELECT 0, F.idDuplicata, CAST(D.cdDuplicata AS TEXT) || '-2', F.idFatura, F.cdReferencia,
           F.vlFatura, F.dtVencimento, F.vlPago, F.dtPago, F.idFormaPagamento, F.prcDesconto,
           E.vlJuros, COALESCE(E.qtDiasJuros, 0),
           datetime(F.dtVencimento, COALESCE(E.qtDiasJuros, 0) || ' days')
    FROM tbgFatura F
    INNER JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
    LEFT JOIN vwParametroLoja E ON E.idLoja = D.idLoja
    WHERE F.flExcluida = 0
  ) X;
-- [end]

-- Delinquency bands: name, description, the ranges of overdue and paid
-- instalments they cover, display order, colour (a colour name or "$" and
-- eight hexadecimal digits) and whether agreements made in them count for
-- the recovery award.
ALTER TABLE tbgStatusAdimplencia ADD COLUMN dsStatusAdimplencia VARCHAR(100);
ALTER TABLE tbgStatusAdimplencia ADD COLUMN qtVencidasInicio INTEGER;
ALTER TABLE tbgStatusAdimplencia ADD COLUMN qtVencidasFim INTEGER;
ALTER TABLE tbgStatusAdimplencia ADD COLUMN qtPagasInicio INTEGER;
ALTER TABLE tbgStatusAdimplencia ADD COLUMN qtPagasFim INTEGER;
ALTER TABLE tbgStatusAdimplencia ADD COLUMN nnOrdem INTEGER;
ALTER TABLE tbgStatusAdimplencia ADD COLUMN cdCor VARCHAR(15);
ALTER TABLE tbgStatusAdimplencia ADD COLUMN flRecuperacaoAcordoPremia {BOOL} NOT NULL DEFAULT 0;
UPDATE tbgStatusAdimplencia SET nmStatusAdimplencia = 'NÃO FATURADA', dsStatusAdimplencia = 'Venda ou duplicata ainda sem parcelas',
  qtVencidasInicio = 0, qtVencidasFim = 0, qtPagasInicio = 0, qtPagasFim = 0, nnOrdem = 1, cdCor = 'clSilver'
  WHERE idStatusAdimplencia = 1;
UPDATE tbgStatusAdimplencia SET dsStatusAdimplencia = 'Três ou mais parcelas vencidas em aberto',
  qtVencidasInicio = 3, qtVencidasFim = 9999, qtPagasInicio = 0, qtPagasFim = 9999, nnOrdem = 5, cdCor = 'clRed',
  flRecuperacaoAcordoPremia = 1
  WHERE idStatusAdimplencia = 2;
INSERT INTO tbgStatusAdimplencia (idStatusAdimplencia, nmStatusAdimplencia, dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim,
  qtPagasInicio, qtPagasFim, nnOrdem, cdCor, flRecuperacaoAcordoPremia)
  VALUES (3, 'EM DIA', 'Nenhuma parcela vencida em aberto', 0, 0, 0, 9999, 2, 'clGreen', 0);
INSERT INTO tbgStatusAdimplencia (idStatusAdimplencia, nmStatusAdimplencia, dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim,
  qtPagasInicio, qtPagasFim, nnOrdem, cdCor, flRecuperacaoAcordoPremia)
  VALUES (4, 'ATRASO LEVE', 'Uma parcela vencida em aberto', 1, 1, 0, 9999, 3, 'clYellow', 1);
INSERT INTO tbgStatusAdimplencia (idStatusAdimplencia, nmStatusAdimplencia, dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim,
  qtPagasInicio, qtPagasFim, nnOrdem, cdCor, flRecuperacaoAcordoPremia)
  VALUES (5, 'ATRASO MODERADO', 'Duas parcelas vencidas em aberto', 2, 2, 0, 9999, 4, '$000080FF', 1);
INSERT INTO tbgStatusAdimplencia (idStatusAdimplencia, nmStatusAdimplencia, dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim,
  qtPagasInicio, qtPagasFim, nnOrdem, cdCor, flRecuperacaoAcordoPremia)
  VALUES (8, 'QUITADA', 'Todas as parcelas pagas', 0, 0, 1, 9999, 6, 'clBlue', 0);
-- [postgres]
SELECT setval(pg_get_serial_sequence('tbgstatusadimplencia', 'idstatusadimplencia'),
              (SELECT MAX(idStatusAdimplencia) FROM tbgStatusAdimplencia));
-- [end]

-- The band rule. Every sale and duplicata holds the key of exactly one band:
--   * 1 when it has no instalment (excluded ones do not count): not invoiced;
--   * 8 when it has instalments and none is open: settled;
--   * otherwise the band (other than 1 and 8) whose overdue range and paid
--     range, both inclusive, hold its counts of overdue and paid instalments.
--     Overlaps: the lowest display order wins, then the lowest key.
--     Gaps: when no band holds both counts, the band whose overdue range
--     starts nearest below the overdue count (then by display order); with
--     none, the first band in display order; with no band at all, 1.
--   A missing start counts as 0 and a missing end as unbounded.
-- Keys 1 and 8 are fixed by that meaning, not by their ranges, and cannot be
-- deleted. The band is refreshed by triggers whenever an instalment is
-- written (creation, posting, reversal, correction, agreement), by the band
-- registration when the bands change, and by prAtualizaRecebiveis for the due
-- dates that passed since (run at every login).
CREATE VIEW vwContagemFaturas AS
  SELECT 1 AS flVenda, V.idVenda AS id, COALESCE(C.qtdPagas, 0) AS qtdPagas, COALESCE(C.qtdAbertas, 0) AS qtdAbertas,
         COALESCE(C.qtdVencidas, 0) AS qtdVencidas
  FROM tbgVenda V LEFT JOIN vwFaturaPagaVencida_Venda C ON C.idVenda = V.idVenda
  UNION ALL
  SELECT 0, D.idDuplicata, COALESCE(C.qtdPagas, 0), COALESCE(C.qtdAbertas, 0), COALESCE(C.qtdVencidas, 0)
  FROM finDuplicata D LEFT JOIN vwFaturaPagaVencida_Duplicata C ON C.idDuplicata = D.idDuplicata;

CREATE VIEW vwStatusAdimplenciaDevido AS
  SELECT C.flVenda, C.id, C.qtdPagas, C.qtdAbertas, C.qtdVencidas,
         CASE WHEN C.qtdPagas + C.qtdAbertas = 0 THEN 1
              WHEN C.qtdAbertas = 0 THEN 8
              ELSE COALESCE(
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8)
                   AND C.qtdVencidas >= COALESCE(S.qtVencidasInicio, 0) AND C.qtdVencidas <= COALESCE(S.qtVencidasFim, 2147483647)
                   AND C.qtdPagas >= COALESCE(S.qtPagasInicio, 0) AND C.qtdPagas <= COALESCE(S.qtPagasFim, 2147483647)
                 ORDER BY COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8) AND COALESCE(S.qtVencidasInicio, 0) <= C.qtdVencidas
                 ORDER BY COALESCE(S.qtVencidasInicio, 0) DESC, COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8)
                 ORDER BY COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                1) END AS idStatusAdimplencia
  FROM vwContagemFaturas C;

-- [postgres]
CREATE OR REPLACE FUNCTION ivelo_atualiza_adimplencia(p_venda INTEGER, p_duplicata INTEGER) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_venda IS NOT NULL THEN
    UPDATE tbgVenda SET idStatusAdimplencia =
      (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = p_venda)
    WHERE idVenda = p_venda;
  END IF;
  IF p_duplicata IS NOT NULL THEN
    UPDATE finDuplicata SET idStatusAdimplencia =
      (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = p_duplicata)
    WHERE idDuplicata = p_duplicata;
  END IF;
END
$$;
CREATE OR REPLACE FUNCTION trg_tbgFatura_adimplencia() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'DELETE' THEN
    PERFORM ivelo_atualiza_adimplencia(NEW.idVenda, NEW.idDuplicata);
  END IF;
  IF TG_OP <> 'INSERT' THEN
    IF TG_OP = 'DELETE' OR OLD.idVenda IS DISTINCT FROM NEW.idVenda OR OLD.idDuplicata IS DISTINCT FROM NEW.idDuplicata THEN
      PERFORM ivelo_atualiza_adimplencia(OLD.idVenda, OLD.idDuplicata);
    END IF;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER tg_tbgFatura_adimplencia AFTER INSERT OR UPDATE OR DELETE ON tbgFatura
  FOR EACH ROW EXECUTE FUNCTION trg_tbgFatura_adimplencia();
CREATE OR REPLACE FUNCTION trg_adimplencia_nova() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.idStatusAdimplencia := COALESCE(NEW.idStatusAdimplencia, 1);
  RETURN NEW;
END
$$;
CREATE TRIGGER tg_tbgVenda_adimplencia BEFORE INSERT ON tbgVenda FOR EACH ROW EXECUTE FUNCTION trg_adimplencia_nova();
CREATE TRIGGER tg_finDuplicata_adimplencia BEFORE INSERT ON finDuplicata FOR EACH ROW EXECUTE FUNCTION trg_adimplencia_nova();
-- [end]
-- [sqlite]
CREATE TRIGGER tg_tbgFatura_adimplencia_I AFTER INSERT ON tbgFatura
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = NEW.idVenda)
  WHERE idVenda = NEW.idVenda;
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = NEW.idDuplicata)
  WHERE idDuplicata = NEW.idDuplicata;
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_A AFTER UPDATE ON tbgFatura
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = tbgVenda.idVenda)
  WHERE idVenda IN (NEW.idVenda, OLD.idVenda);
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = finDuplicata.idDuplicata)
  WHERE idDuplicata IN (NEW.idDuplicata, OLD.idDuplicata);
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_D AFTER DELETE ON tbgFatura
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = OLD.idVenda)
  WHERE idVenda = OLD.idVenda;
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = OLD.idDuplicata)
  WHERE idDuplicata = OLD.idDuplicata;
END;
CREATE TRIGGER tg_tbgVenda_adimplencia AFTER INSERT ON tbgVenda WHEN NEW.idStatusAdimplencia IS NULL
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia = 1 WHERE idVenda = NEW.idVenda;
END;
CREATE TRIGGER tg_finDuplicata_adimplencia AFTER INSERT ON finDuplicata WHEN NEW.idStatusAdimplencia IS NULL
BEGIN
  UPDATE finDuplicata SET idStatusAdimplencia = 1 WHERE idDuplicata = NEW.idDuplicata;
END;
-- [end]

UPDATE tbgVenda SET idStatusAdimplencia =
  (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = tbgVenda.idVenda);
UPDATE finDuplicata SET idStatusAdimplencia =
  (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = finDuplicata.idDuplicata);
