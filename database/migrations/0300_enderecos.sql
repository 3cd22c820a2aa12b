-- The address registry: state > city > district > street. Every address of
-- the program points to one street row.

-- States keep the IBGE code of the state as their key. They are never
-- inserted by the program; only their ICMS rate changes.
CREATE TABLE tbgEstado (
  idEstado {ID},
  sgEstado VARCHAR(2) NOT NULL,
  nmEstado VARCHAR(100) NOT NULL,
  aliqICMS NUMERIC(7,4)
);
CREATE UNIQUE INDEX ux_tbgEstado_sigla ON tbgEstado (sgEstado);

INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (11, 'RO', 'Rondônia');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (12, 'AC', 'Acre');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (13, 'AM', 'Amazonas');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (14, 'RR', 'Roraima');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (15, 'PA', 'Pará');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (16, 'AP', 'Amapá');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (17, 'TO', 'Tocantins');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (21, 'MA', 'Maranhão');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (22, 'PI', 'Piauí');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (23, 'CE', 'Ceará');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (24, 'RN', 'Rio Grande do Norte');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (25, 'PB', 'Paraíba');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (26, 'PE', 'Pernambuco');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (27, 'AL', 'Alagoas');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (28, 'SE', 'Sergipe');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (29, 'BA', 'Bahia');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (31, 'MG', 'Minas Gerais');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (32, 'ES', 'Espírito Santo');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (33, 'RJ', 'Rio de Janeiro');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (35, 'SP', 'São Paulo');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (41, 'PR', 'Paraná');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (42, 'SC', 'Santa Catarina');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (43, 'RS', 'Rio Grande do Sul');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (50, 'MS', 'Mato Grosso do Sul');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (51, 'MT', 'Mato Grosso');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (52, 'GO', 'Goiás');
INSERT INTO tbgEstado (idEstado, sgEstado, nmEstado) VALUES (53, 'DF', 'Distrito Federal');

-- flHomologado: 1 once the city has been checked against the official list;
-- cities typed in or found by the postal-code service start unchecked.
CREATE TABLE tbgCidade (
  idCidade {ID},
  nmCidade {TEXT} NOT NULL,
  idEstado INTEGER NOT NULL REFERENCES tbgEstado (idEstado),
  flHomologado {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgCidade_estado ON tbgCidade (idEstado);

CREATE TABLE tbgBairro (
  idBairro {ID},
  idCidade INTEGER NOT NULL REFERENCES tbgCidade (idCidade),
  nmBairro VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tbgBairro_cidade ON tbgBairro (idCidade, nmBairro);

-- cdCEP holds the 8 digits without the hyphen, or NULL.
CREATE TABLE tbgLogradouro (
  idLogradouro {ID},
  idBairro INTEGER NOT NULL REFERENCES tbgBairro (idBairro),
  nmLogradouro VARCHAR(100) NOT NULL,
  cdCEP VARCHAR(50)
);
CREATE INDEX ix_tbgLogradouro_bairro ON tbgLogradouro (idBairro, nmLogradouro);
CREATE INDEX ix_tbgLogradouro_cep ON tbgLogradouro (cdCEP);

-- One row per street with its district, city and state.
CREATE VIEW vwEndereco AS
  SELECT L.idLogradouro, L.nmLogradouro, L.cdCEP, B.idBairro, B.nmBairro, C.idCidade, C.nmCidade,
         E.idEstado, E.nmEstado, E.sgEstado
  FROM tbgLogradouro L
  INNER JOIN tbgBairro B ON B.idBairro = L.idBairro
  INNER JOIN tbgCidade C ON C.idCidade = B.idCidade
  INNER JOIN tbgEstado E ON E.idEstado = C.idEstado;

-- Interstate ICMS rate for goods of one origin sent from one state to
-- another: one rate per origin state, destination state and origin of goods
-- (fisOrigemMercadoria, kept with the product catalogue; the insert
-- procedure checks the origin exists).
CREATE TABLE fisAliquotaICMS (
  idAliquotaICMS {ID},
  idUFOrigem INTEGER NOT NULL REFERENCES tbgEstado (idEstado),
  idUFDestino INTEGER NOT NULL REFERENCES tbgEstado (idEstado),
  idOrigemMercadoria INTEGER NOT NULL,
  aliqICMS NUMERIC(18,4)
);
CREATE UNIQUE INDEX ux_fisAliquotaICMS ON fisAliquotaICMS (idUFOrigem, idUFDestino, idOrigemMercadoria);

-- Operation codes of the state and city forms, and the ones that guard the
-- district and street forms (which change every address that points to them).
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102011000, 'Cadastro de Estado' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102011000);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102011005, 'Estado - Excluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102011005);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102012000, 'Cadastro de Cidade' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102012000);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102012001, 'Cidade - Incluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102012001);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102012002, 'Cidade - Alterar' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102012002);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 102012005, 'Cidade - Excluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 102012005);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000811, 'Cadastro de Bairro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000811);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000812, 'Bairro - Incluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000812);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000813, 'Bairro - Alterar' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000813);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000814, 'Bairro - Excluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000814);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000815, 'Cadastro de Logradouro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000815);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000816, 'Logradouro - Incluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000816);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000817, 'Logradouro - Alterar' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000817);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000818, 'Logradouro - Excluir' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000818);
