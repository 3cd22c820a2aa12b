-- Suppliers show their registered name, now that legal persons carry it.
DROP VIEW vwFornecedor;
CREATE VIEW vwFornecedor AS
  SELECT F.idPessoa AS idFornecedor, F.idPessoa AS idPessoaJuridica, F.flAtivo,
         P.nmPessoa AS nmFantasia, J.nmRazaoSocial, J.cdCNPJ
  FROM estFornecedor F
  JOIN tbgPessoa P ON P.idPessoa = F.idPessoa
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = F.idPessoa;
