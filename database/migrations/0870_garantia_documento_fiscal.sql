-- The right to see the fiscal document behind a warranty request.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000150, 'Documento Fiscal da Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000150);
