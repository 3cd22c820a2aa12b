-- The users as the rest of the program reads them.
CREATE VIEW vwUsuario AS
  SELECT U.idPessoa AS idUsuario, P.nmPessoa AS nmUsuario, U.nmLogin,
         U.nmLogin || ' - ' || P.nmPessoa AS NomeEUsuario,
         U.idLoja, U.idUnidade, U.idFuncao, U.dtInativo, U.idUsuarioCorporativo
  FROM segUsuario U JOIN tbgPessoa P ON P.idPessoa = U.idPessoa;
