-- Demo data of a fresh embedded install: the head-office shop, home of the
-- administrator created at installation.
INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES ('ÓTICAS ZORVI MATRIZ LTDA', 0);
INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ)
  SELECT MAX(idPessoa), '11222333000181' FROM tbgPessoa WHERE nmPessoa = 'ÓTICAS ZORVI MATRIZ LTDA';
INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, idTipoLoja)
  SELECT 1, 'LOJA MATRIZ', MAX(idPessoa), 1 FROM tbgPessoa WHERE nmPessoa = 'ÓTICAS ZORVI MATRIZ LTDA';
