-- The band of a sale or duplicata is refreshed by the instalment trigger on
-- every instalment write. PostgreSQL keeps the plan of a statement inside a
-- trigger function for the whole session, made once from the sizes of the
-- tables when it was first run: in an import the first instalments find the
-- ledger empty, so the plan kept scans every instalment and every duplicata,
-- and each of the following writes read the whole ledger (an import of
-- 100,000 lines did not end). The trigger now counts the owner's live
-- instalments with a statement planned at each call (two keyed statements,
-- cheap to plan), so the plan follows the ledger as it grows whatever the
-- statistics say. The band rule becomes one function that both the trigger
-- and vwStatusAdimplenciaDevido use, written as the rule it replaces; the
-- embedded engine keeps its triggers and view, which plan every statement
-- afresh already.
-- [postgres]
CREATE OR REPLACE FUNCTION ivelo_faixa_adimplencia(qtdPagas BIGINT, qtdAbertas BIGINT, qtdVencidas BIGINT)
  RETURNS INTEGER LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN qtdPagas + qtdAbertas = 0 THEN 1
              WHEN qtdAbertas = 0 THEN 8
              ELSE COALESCE(
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8)
                   AND qtdVencidas >= COALESCE(S.qtVencidasInicio, 0) AND qtdVencidas <= COALESCE(S.qtVencidasFim, 2147483647)
                   AND qtdPagas >= COALESCE(S.qtPagasInicio, 0) AND qtdPagas <= COALESCE(S.qtPagasFim, 2147483647)
                 ORDER BY COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8) AND COALESCE(S.qtVencidasInicio, 0) <= qtdVencidas
                 ORDER BY COALESCE(S.qtVencidasInicio, 0) DESC, COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                (SELECT S.idStatusAdimplencia FROM tbgStatusAdimplencia S
                 WHERE S.idStatusAdimplencia NOT IN (1, 8)
                 ORDER BY COALESCE(S.nnOrdem, 2147483647), S.idStatusAdimplencia LIMIT 1),
                1) END
$$;

DROP VIEW vwStatusAdimplenciaDevido;
CREATE VIEW vwStatusAdimplenciaDevido AS
  SELECT C.flVenda, C.id, C.qtdPagas, C.qtdAbertas, C.qtdVencidas,
         ivelo_faixa_adimplencia(C.qtdPagas, C.qtdAbertas, C.qtdVencidas) AS idStatusAdimplencia
  FROM vwContagemFaturas C;

-- The counts are those of vwContagemFaturas: live (not excluded) instalments,
-- paid, open, and open with the due date reached. The owner's row is written
-- only when its band changes.
CREATE OR REPLACE FUNCTION ivelo_atualiza_adimplencia(p_venda INTEGER, p_duplicata INTEGER) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  pagas BIGINT;
  abertas BIGINT;
  vencidas BIGINT;
BEGIN
  IF p_venda IS NOT NULL THEN
    EXECUTE 'SELECT COUNT(vlPago), COUNT(*) - COUNT(vlPago), '
            'COUNT(CASE WHEN vlPago IS NULL AND dtVencimento <= ivelo_now() THEN 1 END) '
            'FROM tbgFatura WHERE idVenda = $1 AND flExcluida = 0'
      INTO pagas, abertas, vencidas USING p_venda;
    EXECUTE 'UPDATE tbgVenda SET idStatusAdimplencia = $2 WHERE idVenda = $1 AND idStatusAdimplencia IS DISTINCT FROM $2'
      USING p_venda, ivelo_faixa_adimplencia(pagas, abertas, vencidas);
  END IF;
  IF p_duplicata IS NOT NULL THEN
    EXECUTE 'SELECT COUNT(vlPago), COUNT(*) - COUNT(vlPago), '
            'COUNT(CASE WHEN vlPago IS NULL AND dtVencimento <= ivelo_now() THEN 1 END) '
            'FROM tbgFatura WHERE idDuplicata = $1 AND flExcluida = 0'
      INTO pagas, abertas, vencidas USING p_duplicata;
    EXECUTE 'UPDATE finDuplicata SET idStatusAdimplencia = $2 WHERE idDuplicata = $1 AND idStatusAdimplencia IS DISTINCT FROM $2'
      USING p_duplicata, ivelo_faixa_adimplencia(pagas, abertas, vencidas);
  END IF;
END
$$;
-- [end]
