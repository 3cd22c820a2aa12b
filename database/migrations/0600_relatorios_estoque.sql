-- What the report forms read: the stores a user may see, and the stock
-- movements as the books count them.

-- The stores a user may see in reports: the shops he works for.
CREATE VIEW vwLojaVisibilidade AS
  SELECT UL.idPessoa, L.idLoja, L.cdLoja, L.nmLoja, L.idRegiao
  FROM segUsuarioLoja UL
  JOIN tbgLoja L ON L.idLoja = UL.idLoja;

-- Stock movements for the books: one row per product line of a shop's
-- movement, the import of a supplier note (type 14, not yet received by the
-- shop) left out.
-- * QtdMovimento is signed, so its sum over a shop and product is the stock:
--   a count adds the difference it made to the stock, other types their
--   quantity in or out.
-- * An entry is valued at its line's unit value (the product's registered
--   cost when the line carries none); an exit at the average cost of the
--   entries before it (vlAcumuladoCompra / QtdAcumuladoCompra, 0 before any
--   entry), so exits never change the average cost.
-- * The running columns follow the movements of the shop and product in date
--   order (the line key orders movements of the same instant); they depend
--   only on earlier rows, so any date filter keeps them right.
CREATE VIEW estMovimentoContabil AS
  SELECT R.idMovimentoProduto, R.idMovimento, R.idLoja, R.idProduto, R.idTipoMovimento, R.dtMovimento, R.flEntrada,
         R.QtdMovimento,
         CASE WHEN R.flEntrada = 1 THEN R.vlCustoEntrada
              WHEN R.QtdAcumuladoCompra = 0 THEN 0
              ELSE ROUND(R.vlAcumuladoCompra * 1.0 / R.QtdAcumuladoCompra, 2) END AS vlCusto,
         R.QtdMovimento * CASE WHEN R.flEntrada = 1 THEN R.vlCustoEntrada
                               WHEN R.QtdAcumuladoCompra = 0 THEN 0
                               ELSE ROUND(R.vlAcumuladoCompra * 1.0 / R.QtdAcumuladoCompra, 2) END AS vlSubTotal,
         R.QtdMovimentoAcumulado, R.QtdAcumuladoCompra, R.vlAcumuladoCompra
  FROM (
    SELECT B.*,
           SUM(B.QtdMovimento) OVER (PARTITION BY B.idLoja, B.idProduto ORDER BY B.dtMovimento, B.idMovimentoProduto
                                     ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS QtdMovimentoAcumulado,
           SUM(CASE WHEN B.flEntrada = 1 THEN B.QtdMovimento ELSE 0 END)
             OVER (PARTITION BY B.idLoja, B.idProduto ORDER BY B.dtMovimento, B.idMovimentoProduto
                   ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS QtdAcumuladoCompra,
           SUM(CASE WHEN B.flEntrada = 1 THEN B.QtdMovimento * B.vlCustoEntrada ELSE 0 END)
             OVER (PARTITION BY B.idLoja, B.idProduto ORDER BY B.dtMovimento, B.idMovimentoProduto
                   ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS vlAcumuladoCompra
    FROM (
      SELECT MP.idMovimentoProduto, M.idMovimento, M.idLoja, MP.idProduto, M.idTipoMovimento, M.dtMovimento,
             CASE WHEN T.tpEstoque = 'A' THEN CASE WHEN MP.qtEstoque > 0 THEN 1 ELSE 0 END
                  ELSE T.flEntrada END AS flEntrada,
             CASE WHEN T.tpEstoque = 'A' THEN MP.qtEstoque
                  WHEN T.flEntrada = 1 THEN MP.qtProduto
                  ELSE -MP.qtProduto END AS QtdMovimento,
             COALESCE(NULLIF(MP.vlProduto, 0), P.vlCusto, 0) AS vlCustoEntrada
      FROM estMovimentoProduto MP
      JOIN estMovimento M ON M.idMovimento = MP.idMovimento
      JOIN estTipoMovimento T ON T.idTipoMovimento = M.idTipoMovimento
      JOIN tbgProduto P ON P.idProduto = MP.idProduto
      WHERE M.idLoja IS NOT NULL AND M.idTipoMovimento <> 14
    ) B
  ) R;

-- The same movements with the shop and product columns the stock reports
-- print; qtProduto is the signed quantity and vlCusto the movement's unit cost.
CREATE VIEW vwEstoqueMovimentoContabil AS
  SELECT PL.idProdutoLoja, C.idLoja, L.nmLoja, L.cdLoja, J.cdCNPJ, C.idProduto, P.cdProduto, P.cdReferencia, P.dsProduto,
         P.idGrupo, G.nmGrupo, C.QtdMovimento AS qtProduto, C.vlCusto, C.dtMovimento
  FROM estMovimentoContabil C
  JOIN tbgLoja L ON L.idLoja = C.idLoja
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica
  JOIN tbgProduto P ON P.idProduto = C.idProduto
  LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
  LEFT JOIN estProdutoLoja PL ON PL.idProduto = C.idProduto AND PL.idLoja = C.idLoja;

-- Who may see cost prices in the stock reports, and the menu code of the
-- report of stock by movement type.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000055, 'Visualizar Preço de Custo' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000055);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000242, 'Estoque Por Tipo de Movimento' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000242);
