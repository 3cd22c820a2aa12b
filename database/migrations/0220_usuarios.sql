-- Regions and service points start here with what the user registration
-- needs (a user's home shop and service point); their own registrations add
-- the rest of their columns.
CREATE TABLE tbgRegiao (
  idRegiao {ID},
  nmRegiao VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tbgRegiao_nome ON tbgRegiao (nmRegiao);

ALTER TABLE tbgLoja ADD COLUMN idRegiao INTEGER REFERENCES tbgRegiao (idRegiao);

CREATE TABLE tbgUnidade (
  idUnidade {ID},
  cdUnidade INTEGER,
  nmUnidade VARCHAR(100) NOT NULL,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idFilial INTEGER
);
CREATE INDEX ix_tbgUnidade_loja ON tbgUnidade (idLoja, nmUnidade);

-- The users as the rest of the program reads them.
CREATE VIEW vwUsuario AS
  SELECT U.idPessoa AS idUsuario, P.nmPessoa AS nmUsuario, U.nmLogin,
         U.nmLogin || ' - ' || P.nmPessoa AS NomeEUsuario,
         U.idLoja, U.idUnidade, U.idFuncao, U.dtInativo, U.idUsuarioCorporativo
  FROM segUsuario U JOIN tbgPessoa P ON P.idPessoa = U.idPessoa;
