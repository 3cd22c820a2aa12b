-- The demo method "CREDIÁRIO" (key 99) of databases made before it was
-- registered as any method is: without a payment type the sales map left
-- its sales out of the rows, and without "baixa" and the cash-report flag
-- its instalments never reached the cash desk's list or the cash report.
-- Its type is "Outros" (the reports list it under its own name), as the
-- demo financing (100) has; type 6 is a customer's credit from an earlier
-- sale, which a sale line spends. Only the row as the demo data left it (no
-- payment type) is completed.
UPDATE finFormaPagamento SET idTipoForma = 16, flBaixa = 1, flContabilizaCaixa = 1,
  dsFormaPagamentoNFCeENotas = COALESCE(dsFormaPagamentoNFCeENotas, 'Outros')
  WHERE idFormaPagamento = 99 AND idTipoForma IS NULL AND dsFormaPagamento = 'CREDIÁRIO';
