-- Supplier notes typed in by hand: the entry form looks a supplier up by its
-- code and shows its state registration, so the view carries both.
DROP VIEW vwFornecedor;
CREATE VIEW vwFornecedor AS
  SELECT F.idPessoa AS idFornecedor, F.idPessoa AS idPessoaJuridica, F.flAtivo,
         P.nmPessoa AS nmFantasia, J.nmRazaoSocial, J.cdCNPJ, F.cdFornecedor, J.cdIE
  FROM estFornecedor F
  JOIN tbgPessoa P ON P.idPessoa = F.idPessoa
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = F.idPessoa;
