-- Collection notes of a sale: the note's date and text beside the reminder.
ALTER TABLE comObservacoesCobranca ADD COLUMN dtObservacao {DATETIME};
ALTER TABLE comObservacoesCobranca ADD COLUMN dsObservacao VARCHAR(200);
CREATE INDEX ix_comObservacoesCobranca_venda ON comObservacoesCobranca (idVenda);

-- Who may delete a compliment or complaint of a sale.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000144, 'Excluir Feedback' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000144);
