-- The rights of a warranty request's notes and of the credit it may give its sale.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000224, 'Incluir Histórico da Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000224);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000234, 'Remover Histórico da Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000234);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000269, 'Gerar Crédito de Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000269);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000270, 'Cancelar Crédito de Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000270);
