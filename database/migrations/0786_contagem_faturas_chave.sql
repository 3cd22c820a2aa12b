-- Every count of a document's instalments is read through the document's key
-- alone. Counting open instalments with "vlPago IS NULL" in the filter let
-- PostgreSQL walk the index of all open instalments instead, whenever the
-- statistics (those of a new, empty database during a first import) made
-- that index look small: an import then took time growing with the square of
-- its size. The state of each instalment is now summed over the document's
-- own rows, a filter no other index can serve; the counts are the same.
DROP VIEW vwStatusAdimplenciaDevido;
DROP VIEW vwContagemFaturas;

CREATE VIEW vwContagemFaturas AS
  SELECT 1 AS flVenda, V.idVenda AS id,
         (SELECT COUNT(F.vlPago) FROM tbgFatura F WHERE F.idVenda = V.idVenda AND F.flExcluida = 0) AS qtdPagas,
         (SELECT COALESCE(SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END), 0) FROM tbgFatura F
            WHERE F.idVenda = V.idVenda AND F.flExcluida = 0) AS qtdAbertas,
         (SELECT COALESCE(SUM(CASE WHEN F.vlPago IS NULL AND F.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END), 0) FROM tbgFatura F
            WHERE F.idVenda = V.idVenda AND F.flExcluida = 0) AS qtdVencidas
  FROM tbgVenda V
  UNION ALL
  SELECT 0, D.idDuplicata,
         (SELECT COUNT(F.vlPago) FROM tbgFatura F WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0),
         (SELECT COALESCE(SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END), 0) FROM tbgFatura F
            WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0),
         (SELECT COALESCE(SUM(CASE WHEN F.vlPago IS NULL AND F.dtVencimento <= ivelo_now() THEN 1 ELSE 0 END), 0) FROM tbgFatura F
            WHERE F.idDuplicata = D.idDuplicata AND F.flExcluida = 0)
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
