-- The band of one sale or duplicata is refreshed after every instalment
-- write. Counting through the grouped views made each refresh aggregate the
-- whole instalment table (SQLite cannot push the key into a grouped view), so
-- posting n instalments took time growing with n squared. The counts are now
-- taken per document from the instalment indexes; the results are the same.
DROP VIEW vwStatusAdimplenciaDevido;
DROP VIEW vwContagemFaturas;

CREATE VIEW vwContagemFaturas AS
  SELECT 1 AS flVenda, V.idVenda AS id,
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idVenda = V.idVenda AND F.flExcluida = 0 AND F.vlPago IS NOT NULL) AS qtdPagas,
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idVenda = V.idVenda AND F.flExcluida = 0 AND F.vlPago IS NULL) AS qtdAbertas,
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idVenda = V.idVenda AND F.flExcluida = 0 AND F.vlPago IS NULL
            AND F.dtVencimento <= ivelo_now()) AS qtdVencidas
  FROM tbgVenda V
  UNION ALL
  SELECT 0, D.idDuplicata,
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0 AND F.vlPago IS NOT NULL),
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0 AND F.vlPago IS NULL),
         (SELECT COUNT(*) FROM tbgFatura F WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0 AND F.vlPago IS NULL
            AND F.dtVencimento <= ivelo_now())
  FROM finDuplicata D;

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
