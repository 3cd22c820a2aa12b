-- The discount recorded for a sale (at most one row per sale) with the
-- sale's value after it: the products' final value less the percentage,
-- rounded once to the cent.
CREATE VIEW vwSegVendaDesconto AS
  SELECT S.idVenda, S.prDesconto,
         ivelo_mul_div(COALESCE(T.vlFinal, 0), 100 - S.prDesconto, 100) AS vlVenda
  FROM segVendaDesconto S
  LEFT JOIN (SELECT idVenda, SUM(qtProduto * vlVenda) - SUM(COALESCE(vlDesconto, 0)) AS vlFinal
             FROM tbgVendaProduto GROUP BY idVenda) T ON T.idVenda = S.idVenda;
