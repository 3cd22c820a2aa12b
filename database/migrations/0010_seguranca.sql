-- Persons and shops start here with what users and permissions need; their
-- own registrations add the rest of their columns.
CREATE TABLE tbgPessoa (
  idPessoa {ID},
  cdPessoa INTEGER,
  nmPessoa VARCHAR(100) NOT NULL,
  flPessoaFisica {BOOL} NOT NULL DEFAULT 1
);
CREATE INDEX ix_tbgPessoa_nome ON tbgPessoa (nmPessoa);

CREATE TABLE tbgPessoaFisica (
  idPessoa INTEGER PRIMARY KEY REFERENCES tbgPessoa (idPessoa),
  cdCPF VARCHAR(11)
);

CREATE TABLE tbgPessoaJuridica (
  idPessoa INTEGER PRIMARY KEY REFERENCES tbgPessoa (idPessoa),
  cdCNPJ VARCHAR(14)
);

CREATE TABLE tbgLoja (
  idLoja {ID},
  cdLoja INTEGER,
  nmLoja VARCHAR(100) NOT NULL,
  idPessoa INTEGER REFERENCES tbgPessoa (idPessoa),
  idResponsavel INTEGER,
  flAtivo {BOOL} NOT NULL DEFAULT 1
);

CREATE VIEW vwLoja AS
  SELECT L.idLoja, L.cdLoja, L.nmLoja, L.idPessoa, L.idResponsavel, L.flAtivo, J.cdCNPJ
  FROM tbgLoja L LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoa;

-- Users, permission groups and operations.
CREATE TABLE segUsuario (
  idPessoa INTEGER PRIMARY KEY REFERENCES tbgPessoa (idPessoa),
  nmLogin VARCHAR(100) NOT NULL,
  dsSenha VARCHAR(200),
  dtVencimentoSenha {DATETIME},
  dtInativo {DATETIME},
  idLoja INTEGER REFERENCES tbgLoja (idLoja),
  idUnidade INTEGER,
  idFuncao INTEGER,
  idUsuarioCorporativo INTEGER,
  idUsuarioCadastra INTEGER
);
CREATE UNIQUE INDEX ux_segUsuario_login ON segUsuario (nmLogin);

CREATE TABLE segGrupo (
  idGrupo {ID},
  nmGrupo VARCHAR(100) NOT NULL,
  dsGrupo VARCHAR(200),
  prcDesconto NUMERIC(9,4) NOT NULL DEFAULT 0
);

CREATE TABLE segOperacao (
  idOperacao {ID},
  cdOperacao INTEGER NOT NULL,
  nmOperacao VARCHAR(100),
  dsOperacao VARCHAR(200)
);
CREATE UNIQUE INDEX ux_segOperacao_cd ON segOperacao (cdOperacao);
-- Codes below this are the ones the program's menus and forms carry.
CREATE SEQUENCE SQ_cdOperacao START WITH 100001000;

CREATE TABLE segOperacaoGrupo (
  idOperacao INTEGER NOT NULL REFERENCES segOperacao (idOperacao),
  idGrupo INTEGER NOT NULL REFERENCES segGrupo (idGrupo),
  PRIMARY KEY (idOperacao, idGrupo)
);

CREATE TABLE segUsuarioGrupo (
  idPessoa INTEGER NOT NULL REFERENCES segUsuario (idPessoa),
  idGrupo INTEGER NOT NULL REFERENCES segGrupo (idGrupo),
  PRIMARY KEY (idPessoa, idGrupo)
);

CREATE TABLE segUsuarioLoja (
  idPessoa INTEGER NOT NULL REFERENCES segUsuario (idPessoa),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  PRIMARY KEY (idPessoa, idLoja)
);

-- Laboratory operations per responsibility centre.
CREATE TABLE labCentroResponsabilidade (
  idCentroResponsabilidade {ID},
  nmCentroResponsabilidade VARCHAR(100) NOT NULL,
  dsCentroResponsabilidade VARCHAR(200)
);

CREATE TABLE labOperacao (
  idOperacao {ID},
  cdOperacao INTEGER NOT NULL,
  nmOperacao VARCHAR(100),
  dsOperacao VARCHAR(200)
);

CREATE TABLE labOperacaoCentro (
  idCentroResponsabilidade INTEGER NOT NULL REFERENCES labCentroResponsabilidade (idCentroResponsabilidade),
  idOperacao INTEGER NOT NULL REFERENCES labOperacao (idOperacao),
  PRIMARY KEY (idCentroResponsabilidade, idOperacao)
);

CREATE TABLE labUsuarioCentro (
  idPessoa INTEGER NOT NULL REFERENCES segUsuario (idPessoa),
  idCentroResponsabilidade INTEGER NOT NULL REFERENCES labCentroResponsabilidade (idCentroResponsabilidade),
  PRIMARY KEY (idPessoa, idCentroResponsabilidade)
);

-- Formatting functions the queries use for display.
-- [postgres]
CREATE OR REPLACE FUNCTION formatarCNPJ(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(c) = 14 THEN substr(c, 1, 2) || '.' || substr(c, 3, 3) || '.' || substr(c, 6, 3) || '/' ||
              substr(c, 9, 4) || '-' || substr(c, 13, 2) ELSE c END
$$;
CREATE OR REPLACE FUNCTION formatarCPF(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(c) = 11 THEN substr(c, 1, 3) || '.' || substr(c, 4, 3) || '.' || substr(c, 7, 3) || '-' ||
              substr(c, 10, 2) ELSE c END
$$;
-- [end]
