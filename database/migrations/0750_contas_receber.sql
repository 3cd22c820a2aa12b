-- The products of each sale as one text, for the receivables reports that
-- show what a customer bought beside what is still owed.
-- [postgres]
CREATE VIEW vwProdutosVenda AS
  SELECT VP.idVenda, string_agg(TRIM(P.dsProduto), ', ' ORDER BY VP.idVendaProduto) AS dsProdutosVenda
  FROM tbgVendaProduto VP
  JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
  JOIN tbgProduto P ON P.idProduto = PL.idProduto
  GROUP BY VP.idVenda;
-- [end]
-- [sqlite]
CREATE VIEW vwProdutosVenda AS
  SELECT X.idVenda, group_concat(X.dsProduto, ', ') AS dsProdutosVenda
  FROM (SELECT VP.idVenda, TRIM(P.dsProduto) AS dsProduto
        FROM tbgVendaProduto VP
        JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
        JOIN tbgProduto P ON P.idProduto = PL.idProduto
        ORDER BY VP.idVenda, VP.idVendaProduto) X
  GROUP BY X.idVenda;
-- [end]
