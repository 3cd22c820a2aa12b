-- Demo sales of a fresh embedded install: a registered customer of the head
-- office and two sales of hers, one active and one cancelled. Their
-- consultant is chosen when a sale is edited (the administrator, the only
-- user, is made after this data).
INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneC1, dsEmail, idLogradouro, nnEndereco)
  SELECT nextval('sq_cdpessoa'), 'ANA CLARA DEMONSTRAÇÃO', 1, '19991234567', 'ana.clara@example.com', MAX(idLogradouro), '250'
  FROM tbgLogradouro WHERE nmLogradouro = 'Rua das Acácias';
INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, dtNascimento, flMasculino)
  SELECT MAX(idPessoa), '12345678909', '1985-04-20 00:00:00', 0 FROM tbgPessoa WHERE nmPessoa = 'ANA CLARA DEMONSTRAÇÃO';

INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, dtRegistro, idPessoa, idLoja, idConvenio, idTipoVenda,
                      idTipoCobranca, idStatusFinanceiro)
  SELECT nextval('sq_cdvenda'), 1, '2025-01-15 10:30:00', '2025-01-15 10:30:00', MAX(P.idPessoa), MAX(L.idLoja), NULL, 1, NULL, 1
  FROM tbgPessoa P, tbgLoja L WHERE P.nmPessoa = 'ANA CLARA DEMONSTRAÇÃO' AND L.cdLoja = 1;
INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, dtRegistro, idPessoa, idLoja, idConvenio, idTipoVenda,
                      idTipoCobranca, idStatusFinanceiro)
  SELECT nextval('sq_cdvenda'), 1, '2025-02-03 16:00:00', '2025-02-03 16:00:00', MAX(P.idPessoa), MAX(L.idLoja), NULL, 3, NULL, 3
  FROM tbgPessoa P, tbgLoja L WHERE P.nmPessoa = 'ANA CLARA DEMONSTRAÇÃO' AND L.cdLoja = 1;
INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento)
  SELECT MAX(idVenda), 10, 'Cancelamento da Venda, motivo: cliente desistiu da armação escolhida', '2025-02-04 09:00:00'
  FROM tbgVenda WHERE idStatusFinanceiro = 3;
