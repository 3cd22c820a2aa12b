-- A shop's address from its tables rather than from the address view. SQLite
-- copies a view that is itself a join whole, on every run, when a LEFT JOIN
-- reads it, so every statement that read vwLoja copied every street of the
-- database first. The streets' district, city and state are required keys,
-- so the tables joined one by one give the same columns. PostgreSQL replaces
-- the definition in place (same columns), which keeps the view's owner and
-- grants.
-- [postgres]
CREATE OR REPLACE VIEW vwLoja AS
-- [end]
-- [sqlite]
DROP VIEW vwLoja;
CREATE VIEW vwLoja AS
-- [end]
  SELECT L.idLoja, L.cdLoja, L.nmLoja, L.idTipoLoja, L.idResponsavel, L.idRegiao, L.flDesativada,
         L.idPessoaJuridica, P.nmPessoa AS nmFantasia, J.nmRazaoSocial, J.cdCNPJ, J.cdIE, J.cdIM, J.idCRT,
         P.dsEmail, P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2,
         P.idLogradouro, P.nnEndereco, P.dsComplemento, EL.nmLogradouro, EL.cdCEP, EB.idBairro, EB.nmBairro,
         EC.idCidade, EC.nmCidade, ES.idEstado, ES.sgEstado, ES.aliqICMS,
         L.SignAC, L.chAcessoValidador, L.chRequisicao, L.cdSerie, L.cdUltimaNFe, L.cdProximaNFe,
         L.QtdDiasRetroativoVenda, L.flENotas, L.dsIdEmpresaENotas, L.idFilialFinanceira,
         PL.idParametroEmpresa AS idParametrosEmpresa, PE.idPessoaJuridica AS idMatriz, M.cdCNPJ AS cdCNPJMatriz,
         PE.vlJuros, PE.qtDiasJuros, PE.nmGrupo, PE.dsSenha, PE.TokenIBPT
  FROM tbgLoja L
  LEFT JOIN tbgPessoa P ON P.idPessoa = L.idPessoaJuridica
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica
  LEFT JOIN tbgLogradouro EL ON EL.idLogradouro = P.idLogradouro
  LEFT JOIN tbgBairro EB ON EB.idBairro = EL.idBairro
  LEFT JOIN tbgCidade EC ON EC.idCidade = EB.idCidade
  LEFT JOIN tbgEstado ES ON ES.idEstado = EC.idEstado
  LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja
  LEFT JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = PL.idParametroEmpresa
  LEFT JOIN tbgPessoaJuridica M ON M.idPessoa = PE.idPessoaJuridica;
