-- A percentage or a rate of an amount is rounded once, to the cent, half
-- away from zero, on both engines exactly as the program rounds it
-- (SQLite has the same function registered by the program).
-- [postgres]
CREATE OR REPLACE FUNCTION ivelo_mul_div(v NUMERIC, num NUMERIC, den NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT CAST(ROUND(v * num / den, 2) AS NUMERIC(15,2))
$$;
-- [end]

-- The booklet's discount and interest through that one rounding.
DROP VIEW vwFaturaCarne;
-- [postgres]
CREATE VIEW vwFaturaCarne AS
  SELECT X.*,
         CASE WHEN X.dtFimCarencia < ivelo_now() THEN CAST(0 AS NUMERIC(15,2))
              ELSE ivelo_mul_div(X.vlFatura, COALESCE(X.prcDesconto, 0), 100) END AS vlDescontoCarne,
         CASE WHEN X.dtFimCarencia < ivelo_now()
              THEN ivelo_mul_div(X.vlFatura, COALESCE(X.vlJurosLoja, 0) * (CAST(ivelo_now() AS DATE) - CAST(X.dtFimCarencia AS DATE)), 3000)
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
              ELSE ivelo_mul_div(X.vlFatura, COALESCE(X.prcDesconto, 0), 100) END AS vlDescontoCarne,
         CASE WHEN X.dtFimCarencia < ivelo_now()
              THEN ivelo_mul_div(X.vlFatura, COALESCE(X.vlJurosLoja, 0)
                         * CAST(julianday(date(ivelo_now())) - julianday(date(X.dtFimCarencia)) AS INTEGER), 3000)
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

-- The surcharge an agreement adds on top of what was owed (holders of its
-- operation only), so its instalments may add up to the agreed total with it.
ALTER TABLE finAcordo ADD COLUMN vlAcrescimo {MONEY};

-- The payment line of the sale an instalment was generated from, so removing
-- the line knows exactly which instalments were its own.
ALTER TABLE tbgFatura ADD COLUMN idVendaFormaPagamento INTEGER;

-- The instalment list shows live instalments only: one deleted from its sale
-- or replaced by an agreement is in no list, guard or report that reads it.
-- [postgres]
CREATE OR REPLACE VIEW vwFatura AS
  SELECT F.idFatura, F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro,
         COALESCE(V.idPessoa, D.idPessoa) AS idPessoa, COALESCE(V.idLoja, D.idLoja) AS idLoja,
         COALESCE(V.idUnidade, D.idUnidade) AS idUnidade,
         F.idFormaPagamento, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, F.prcDesconto, F.idLojaLanca,
         F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, F.idFormaPagamentoBaixa, F.cdAutorizacaoMaquineta, F.idUsuario,
         F.idLojaBaixa, F.idUnidadeBaixa, F.idAcordo, F.flExcluida, F.dtRegistro
  FROM tbgFatura F
  LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda
  LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
  WHERE F.flExcluida = 0;
-- [end]
-- [sqlite]
DROP VIEW vwFatura;
CREATE VIEW vwFatura AS
  SELECT F.idFatura, F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro,
         COALESCE(V.idPessoa, D.idPessoa) AS idPessoa, COALESCE(V.idLoja, D.idLoja) AS idLoja,
         COALESCE(V.idUnidade, D.idUnidade) AS idUnidade,
         F.idFormaPagamento, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, F.prcDesconto, F.idLojaLanca,
         F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, F.idFormaPagamentoBaixa, F.cdAutorizacaoMaquineta, F.idUsuario,
         F.idLojaBaixa, F.idUnidadeBaixa, F.idAcordo, F.flExcluida, F.dtRegistro
  FROM tbgFatura F
  LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda
  LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
  WHERE F.flExcluida = 0;
-- [end]
