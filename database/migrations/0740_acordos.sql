-- Debt agreements: the rights the agreement form asks for. The discount caps
-- are checked by the form and again by SPIfinAcordo2 for the recording user.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000068, 'Acordo - Desconto até 15%' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000068);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000069, 'Acordo - Desconto até 25%' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000069);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000070, 'Acordo - Desconto até 50%' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000070);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000071, 'Acordo - Desconto até 75%' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000071);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000072, 'Acordo - Desconto até o Valor Total' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000072);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000097, 'Acordo - Acréscimo nas Parcelas' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000097);
