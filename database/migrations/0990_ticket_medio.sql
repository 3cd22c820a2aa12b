-- Sales summed by store, month ("MM/yyyy") and product group, as the average
-- ticket report reads them. Every group sold gives its own row (its products
-- and their final value); the lines of the groups sold on prescription
-- (frames and lenses) also give, per store and month, the prescription row
-- (idGrupo 0, flReceituario 1), where a sale counts once whatever it holds of
-- those groups. Sales of every status count, as in the sale's detail. The
-- display order of a group is its id (the prescription row first).
-- [postgres]
CREATE VIEW vwTicketVendaProduto AS
  SELECT V.idLoja, to_char(V.dtVenda, 'MM/YYYY') AS cdCompetencia, 0 AS flReceituario, G.idGrupo, G.nmGrupo,
         G.flVendaPar, G.idGrupo AS nnOrdem, SUM(VP.qtProduto) AS qtProdutos,
         SUM(VP.qtProduto * VP.vlVenda - COALESCE(VP.vlDesconto, 0)) AS vlFinal
  FROM tbgVenda V
  INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda
  INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
  INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto
  INNER JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
  GROUP BY V.idLoja, to_char(V.dtVenda, 'MM/YYYY'), G.idGrupo, G.nmGrupo, G.flVendaPar
  UNION ALL
  SELECT X.idLoja, X.cdCompetencia, 1, 0, 'RECEITUÁRIO', 0, 0, COUNT(*), SUM(X.vlFinal)
  FROM (SELECT V.idVenda, V.idLoja, to_char(V.dtVenda, 'MM/YYYY') AS cdCompetencia,
               SUM(VP.qtProduto * VP.vlVenda - COALESCE(VP.vlDesconto, 0)) AS vlFinal
        FROM tbgVenda V
        INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda
        INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
        INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto
        INNER JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
        WHERE G.flReceituario = 1
        GROUP BY V.idVenda, V.idLoja, to_char(V.dtVenda, 'MM/YYYY')) X
  GROUP BY X.idLoja, X.cdCompetencia;
-- [end]
-- [sqlite]
CREATE VIEW vwTicketVendaProduto AS
  SELECT V.idLoja, strftime('%m/%Y', V.dtVenda) AS cdCompetencia, 0 AS flReceituario, G.idGrupo, G.nmGrupo,
         G.flVendaPar, G.idGrupo AS nnOrdem, SUM(VP.qtProduto) AS qtProdutos,
         SUM(VP.qtProduto * VP.vlVenda - COALESCE(VP.vlDesconto, 0)) AS vlFinal
  FROM tbgVenda V
  INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda
  INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
  INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto
  INNER JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
  GROUP BY V.idLoja, strftime('%m/%Y', V.dtVenda), G.idGrupo, G.nmGrupo, G.flVendaPar
  UNION ALL
  SELECT X.idLoja, X.cdCompetencia, 1, 0, 'RECEITUÁRIO', 0, 0, COUNT(*), SUM(X.vlFinal)
  FROM (SELECT V.idVenda, V.idLoja, strftime('%m/%Y', V.dtVenda) AS cdCompetencia,
               SUM(VP.qtProduto * VP.vlVenda - COALESCE(VP.vlDesconto, 0)) AS vlFinal
        FROM tbgVenda V
        INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda
        INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
        INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto
        INNER JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
        WHERE G.flReceituario = 1
        GROUP BY V.idVenda, V.idLoja, strftime('%m/%Y', V.dtVenda)) X
  GROUP BY X.idLoja, X.cdCompetencia;
-- [end]
