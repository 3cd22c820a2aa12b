-- Demo data of a fresh embedded install: the head-office shop, home of the
-- administrator created at installation, complete enough to be saved in its
-- registration as it is: a region, an address (the only city, district and
-- street of a fresh database), a phone, a tax regime and the CF-e signature.
-- Its responsible is the administrator, set when the administrator is made.
INSERT INTO tbgRegiao (nmRegiao) VALUES ('REGIONAL MATRIZ');

INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado, cdCidade) VALUES ('Campinas', 35, 1, 3509502);
INSERT INTO tbgBairro (idCidade, nmBairro)
  SELECT MAX(idCidade), 'Centro' FROM tbgCidade WHERE nmCidade = 'Campinas' AND idEstado = 35;
INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP)
  SELECT MAX(B.idBairro), 'Rua das Acácias', '13010000'
  FROM tbgBairro B INNER JOIN tbgCidade C ON C.idCidade = B.idCidade
  WHERE B.nmBairro = 'Centro' AND C.nmCidade = 'Campinas';

INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, cdTelefoneFixo, dsEmail, idLogradouro, nnEndereco)
  SELECT 'ÓTICAS ZORVI MATRIZ LTDA', 0, '1932345678', 'matriz@example.com', MAX(idLogradouro), '100'
  FROM tbgLogradouro WHERE nmLogradouro = 'Rua das Acácias';
INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial, idCRT)
  SELECT MAX(idPessoa), '11222333000181', 'ÓTICAS ZORVI MATRIZ LTDA', 1 FROM tbgPessoa WHERE nmPessoa = 'ÓTICAS ZORVI MATRIZ LTDA';
INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, idTipoLoja, idRegiao, SignAC)
  SELECT 1, 'LOJA MATRIZ', MAX(P.idPessoa), 1, MAX(R.idRegiao), 'ASSINATURA DE DEMONSTRAÇÃO'
  FROM tbgPessoa P, tbgRegiao R
  WHERE P.nmPessoa = 'ÓTICAS ZORVI MATRIZ LTDA' AND R.nmRegiao = 'REGIONAL MATRIZ';
