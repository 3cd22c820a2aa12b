-- Financial entries: money that comes into or leaves a store outside the sale
-- flow, classified by a movement type that says on which side of the cash it
-- falls. An entry paid by boleto gets one instalment (tbgFatura with
-- idMovimentoFinanceiro), which the boleto services treat like any other: its
-- store, unit and payer come from the entry (the payer is the responsible
-- employee, a person as every user is).

CREATE TABLE finTipoMovimento (
  idTipoMovimento {ID},
  dsTipoMovimento VARCHAR(150) NOT NULL,
  flEntrada {BOOL} NOT NULL DEFAULT 0
);

-- cdMovimentoFinanceiro is the number users see, from its own sequence.
CREATE SEQUENCE SQ_cdMovimentoFinanceiro START WITH 1;
CREATE TABLE finMovimentoFinanceiro (
  idMovimentoFinanceiro {ID},
  cdMovimentoFinanceiro INTEGER NOT NULL,
  dsMovimentoFinanceiro VARCHAR(300) NOT NULL,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idUnidade INTEGER REFERENCES tbgUnidade (idUnidade),
  idFuncionario INTEGER NOT NULL REFERENCES tbgPessoa (idPessoa),
  idTipoMovimento INTEGER NOT NULL REFERENCES finTipoMovimento (idTipoMovimento),
  qtItens INTEGER,
  vlMovimento {MONEY} NOT NULL CHECK (vlMovimento > 0),
  cdDocumento VARCHAR(50),
  dtMovimento {DATETIME} NOT NULL,
  dtRegistro {DATETIME} NOT NULL,
  idFormaPagamento INTEGER NOT NULL REFERENCES finFormaPagamento (idFormaPagamento),
  idUsuarioGrava INTEGER NOT NULL
);
CREATE UNIQUE INDEX ux_finMovimentoFinanceiro_codigo ON finMovimentoFinanceiro (cdMovimentoFinanceiro);
CREATE INDEX ix_finMovimentoFinanceiro_data ON finMovimentoFinanceiro (dtMovimento);
CREATE INDEX ix_finMovimentoFinanceiro_tipo ON finMovimentoFinanceiro (idTipoMovimento);

-- An entry has one instalment at most, whichever workstation launches it.
CREATE UNIQUE INDEX ux_tbgFatura_movimento_unico ON tbgFatura (idMovimentoFinanceiro) WHERE idMovimentoFinanceiro IS NOT NULL;

-- The instalments offered for a boleto: an entry's instalment takes the
-- entry's store and unit, and its responsible employee as the payer (the
-- instalment list itself, vwFatura, keeps entries apart from sales and
-- duplicatas).
DROP VIEW vwFaturaGeracaoBoleto;
CREATE VIEW vwFaturaGeracaoBoleto AS
  SELECT F.idFatura, F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro,
         COALESCE(F.idPessoa, MF.idFuncionario) AS idPessoa, COALESCE(F.idLoja, MF.idLoja) AS idLoja,
         COALESCE(F.idUnidade, MF.idUnidade) AS idUnidade,
         F.idFormaPagamento, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, F.prcDesconto, F.idLojaLanca,
         F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, F.idFormaPagamentoBaixa, F.cdAutorizacaoMaquineta, F.idUsuario,
         F.idLojaBaixa, F.idUnidadeBaixa, F.idAcordo, F.flExcluida, F.dtRegistro
  FROM vwFatura F
  LEFT JOIN finMovimentoFinanceiro MF ON MF.idMovimentoFinanceiro = F.idMovimentoFinanceiro
  WHERE F.flExcluida = 0 AND F.vlPago IS NULL AND F.dtPago IS NULL
    AND NOT EXISTS (SELECT 1 FROM vwUltimoBoleto UB
                    WHERE UB.idFatura = F.idFatura
                      AND NOT EXISTS (SELECT 1 FROM finBoletoArquivoRemessa R
                                      WHERE R.idBoleto = UB.idBoleto AND R.cdMovimento = '02'));

-- Per entry with instalments: how many are paid, open and overdue.
CREATE VIEW vwFaturaPagaVencida_Lancamento AS
  SELECT F.idMovimentoFinanceiro,
         SUM(CASE WHEN F.vlPago IS NOT NULL THEN 1 ELSE 0 END) AS qtdPagas,
         SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END) AS qtdAbertas,
         SUM(CASE WHEN F.vlPago IS NULL AND F.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END) AS qtdVencidas
  FROM tbgFatura F
  WHERE F.idMovimentoFinanceiro IS NOT NULL AND F.flExcluida = 0
  GROUP BY F.idMovimentoFinanceiro;

INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000051, 'Alterar Lançamento Financeiro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000051);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000052, 'Excluir Lançamento Financeiro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000052);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000096, 'Lançar Fatura do Lançamento Financeiro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000096);
