-- The payment lines of the duplicatas the sales map counts (those registered
-- with "Gerar Mapa de Vendas"): one line per duplicata and payment method,
-- read from the instalments its registration generated (those of a later
-- agreement left out, the ones an agreement replaced kept: they were the
-- plan). qtParcela is the number of instalments and vlParcela one of them,
-- so vlParcela * qtParcela is what the method was to collect.
--
-- Each line is anchored on its first instalment instead of grouping all of
-- them: a query that joins the view from the duplicatas of one month then
-- reads only their instalments, never the instalments of every duplicata.
CREATE VIEW vwDuplicataMapaVendas AS
  SELECT F.idDuplicata, F.idFormaPagamento,
         (SELECT COUNT(*) FROM tbgFatura X
          WHERE X.idDuplicata = F.idDuplicata AND X.idFormaPagamento = F.idFormaPagamento AND X.idAcordo IS NULL) AS qtParcela,
         (SELECT SUM(X.vlFatura) * 1.0 / COUNT(*) FROM tbgFatura X
          WHERE X.idDuplicata = F.idDuplicata AND X.idFormaPagamento = F.idFormaPagamento AND X.idAcordo IS NULL) AS vlParcela
  FROM tbgFatura F
  JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
  WHERE D.flMapaVendas = 1 AND F.idAcordo IS NULL
    AND F.idFatura = (SELECT MIN(X.idFatura) FROM tbgFatura X
                      WHERE X.idDuplicata = F.idDuplicata AND X.idFormaPagamento = F.idFormaPagamento AND X.idAcordo IS NULL);
