-- Payment lines of a sale paid with store credit keep the sale that held the
-- credit and the amount taken from it, so removing the line gives exactly
-- that amount back to that sale.
ALTER TABLE tbgVendaFormaPagamento ADD COLUMN idVendaCredito INTEGER REFERENCES tbgVenda (idVenda);
ALTER TABLE tbgVendaFormaPagamento ADD COLUMN vlCredito {MONEY};

-- The card-terminal fee of a method in a shop for an instalment count: a
-- method of a card network counts in the shops that have an active terminal
-- of that network, a method without network in every shop.
CREATE VIEW vwTaxaFormaPagamento AS
SELECT T.idTaxaForma, T.idFormaPagamento, L.idLoja, T.qtParcelas, T.vlTaxa
  FROM finTaxaFormaPagamento T
  JOIN finFormaPagamento F ON F.idFormaPagamento = T.idFormaPagamento
  JOIN tbgLoja L ON F.idRede IS NULL
                 OR EXISTS (SELECT 1 FROM finMaquineta M
                             WHERE M.idRede = F.idRede AND M.idLoja = L.idLoja AND M.flDesativada = 0);
