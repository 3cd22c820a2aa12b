-- Persons: what customers, guarantors, companies and prescribers share
-- (tbgPessoa) and what each kind adds (tbgPessoaFisica, tbgPessoaJuridica),
-- with the small lookups their registrations choose from.

-- Civil states (read-only lookup).
CREATE TABLE tbgEstadoCivil (
  idEstadoCivil {ID},
  dsEstadoCivil VARCHAR(50) NOT NULL
);
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (1, 'SOLTEIRO(A)');
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (2, 'CASADO(A)');
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (3, 'DIVORCIADO(A)');
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (4, 'VIÚVO(A)');
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (5, 'SEPARADO(A)');
INSERT INTO tbgEstadoCivil (idEstadoCivil, dsEstadoCivil) VALUES (6, 'UNIÃO ESTÁVEL');

-- Occupations, kept by their own registration.
CREATE TABLE tbgProfissao (
  idProfissao {ID},
  dsProfissao VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tbgProfissao_ds ON tbgProfissao (dsProfissao);

-- How a person stands towards the ICMS (the NF-e's recipient types): 1
-- contributor, 2 non-contributor, 3 exempt.
CREATE TABLE fisTipoContribuinteICMS (
  idTipoContribuinteICMS INTEGER PRIMARY KEY,
  dsTipoContribuinteICMS VARCHAR(100) NOT NULL
);
INSERT INTO fisTipoContribuinteICMS (idTipoContribuinteICMS, dsTipoContribuinteICMS) VALUES (1, 'CONTRIBUINTE ICMS');
INSERT INTO fisTipoContribuinteICMS (idTipoContribuinteICMS, dsTipoContribuinteICMS) VALUES (2, 'NÃO CONTRIBUINTE');
INSERT INTO fisTipoContribuinteICMS (idTipoContribuinteICMS, dsTipoContribuinteICMS) VALUES (3, 'CONTRIBUINTE ISENTO');

-- Tax regime of a company (the NF-e's CRT).
CREATE TABLE fisCRT (
  idCRT INTEGER PRIMARY KEY,
  cdCRT INTEGER NOT NULL,
  nmCRT VARCHAR(100) NOT NULL
);
INSERT INTO fisCRT (idCRT, cdCRT, nmCRT) VALUES (1, 1, 'SIMPLES NACIONAL');
INSERT INTO fisCRT (idCRT, cdCRT, nmCRT) VALUES (2, 2, 'SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DA RECEITA BRUTA');
INSERT INTO fisCRT (idCRT, cdCRT, nmCRT) VALUES (3, 3, 'REGIME NORMAL');
INSERT INTO fisCRT (idCRT, cdCRT, nmCRT) VALUES (4, 4, 'SIMPLES NACIONAL - MICROEMPREENDEDOR INDIVIDUAL (MEI)');

-- The NF-e's recipient IE indicator. The procedures keep it in step with the
-- person's ICMS type when nobody sets it.
CREATE TABLE fisIndIEDest (
  idIndIEDest INTEGER PRIMARY KEY,
  cdIndIEDest INTEGER NOT NULL,
  dsIndIEDest VARCHAR(100) NOT NULL
);
INSERT INTO fisIndIEDest (idIndIEDest, cdIndIEDest, dsIndIEDest) VALUES (1, 1, 'CONTRIBUINTE ICMS');
INSERT INTO fisIndIEDest (idIndIEDest, cdIndIEDest, dsIndIEDest) VALUES (2, 2, 'CONTRIBUINTE ISENTO DE INSCRIÇÃO NO CADASTRO DE CONTRIBUINTES');
INSERT INTO fisIndIEDest (idIndIEDest, cdIndIEDest, dsIndIEDest) VALUES (3, 9, 'NÃO CONTRIBUINTE');

-- What every person has: contacts, the street of its address with number and
-- complement, and its ICMS type. The code users see comes from SQ_cdPessoa.
ALTER TABLE tbgPessoa ADD COLUMN cdTelefoneFixo VARCHAR(14);
ALTER TABLE tbgPessoa ADD COLUMN cdTelefoneC1 VARCHAR(16);
ALTER TABLE tbgPessoa ADD COLUMN cdTelefoneC2 VARCHAR(16);
ALTER TABLE tbgPessoa ADD COLUMN dsEmail VARCHAR(100);
ALTER TABLE tbgPessoa ADD COLUMN idLogradouro INTEGER REFERENCES tbgLogradouro (idLogradouro);
ALTER TABLE tbgPessoa ADD COLUMN nnEndereco VARCHAR(10);
ALTER TABLE tbgPessoa ADD COLUMN dsComplemento VARCHAR(100);
ALTER TABLE tbgPessoa ADD COLUMN idTipoContribuinteICMS INTEGER REFERENCES fisTipoContribuinteICMS (idTipoContribuinteICMS);
CREATE UNIQUE INDEX ux_tbgPessoa_codigo ON tbgPessoa (cdPessoa);
CREATE INDEX ix_tbgPessoa_logradouro ON tbgPessoa (idLogradouro);
CREATE SEQUENCE SQ_cdPessoa START WITH 1;
-- Codes given before the sequence existed stay taken.
-- [postgres]
SELECT setval('sq_cdpessoa', COALESCE((SELECT MAX(cdPessoa) FROM tbgPessoa), 0) + 1, false);
-- [sqlite]
UPDATE ivelo_sequence SET value = COALESCE((SELECT MAX(cdPessoa) FROM tbgPessoa), 0) WHERE name = 'sq_cdpessoa';
-- [end]

-- A natural person. The CPF is not unique here: two prescribers may share one;
-- the customer registration refuses a repeated CPF itself.
ALTER TABLE tbgPessoaFisica ADD COLUMN dsApelido VARCHAR(30);
ALTER TABLE tbgPessoaFisica ADD COLUMN dtNascimento {DATETIME};
ALTER TABLE tbgPessoaFisica ADD COLUMN cdRG VARCHAR(20);
ALTER TABLE tbgPessoaFisica ADD COLUMN flMasculino {BOOL};
ALTER TABLE tbgPessoaFisica ADD COLUMN idEstadoCivil INTEGER REFERENCES tbgEstadoCivil (idEstadoCivil);
ALTER TABLE tbgPessoaFisica ADD COLUMN idProfissao INTEGER REFERENCES tbgProfissao (idProfissao);
ALTER TABLE tbgPessoaFisica ADD COLUMN idCidadeNascimento INTEGER REFERENCES tbgCidade (idCidade);
ALTER TABLE tbgPessoaFisica ADD COLUMN nmPai VARCHAR(100);
ALTER TABLE tbgPessoaFisica ADD COLUMN nmMae VARCHAR(100);
ALTER TABLE tbgPessoaFisica ADD COLUMN nmEmpresa VARCHAR(100);
ALTER TABLE tbgPessoaFisica ADD COLUMN cdTelefoneComercial VARCHAR(16);
ALTER TABLE tbgPessoaFisica ADD COLUMN vlRemuneracao {MONEY};
-- Listed by the credit-protection bureau; the sale entry warns about such a customer.
ALTER TABLE tbgPessoaFisica ADD COLUMN flNegativada {BOOL} NOT NULL DEFAULT 0;
CREATE INDEX ix_tbgPessoaFisica_cpf ON tbgPessoaFisica (cdCPF);
CREATE INDEX ix_tbgPessoaFisica_rg ON tbgPessoaFisica (cdRG);

-- A legal person: registered name, registrations and tax regime.
ALTER TABLE tbgPessoaJuridica ADD COLUMN nmRazaoSocial VARCHAR(150);
ALTER TABLE tbgPessoaJuridica ADD COLUMN cdIE VARCHAR(20);
ALTER TABLE tbgPessoaJuridica ADD COLUMN cdIM VARCHAR(20);
ALTER TABLE tbgPessoaJuridica ADD COLUMN idCRT INTEGER REFERENCES fisCRT (idCRT);
ALTER TABLE tbgPessoaJuridica ADD COLUMN idIndIEDest INTEGER REFERENCES fisIndIEDest (idIndIEDest);
CREATE INDEX ix_tbgPessoaJuridica_cnpj ON tbgPessoaJuridica (cdCNPJ);

-- The person rows with their natural-person data, as the registrations read them.
CREATE VIEW vwPessoaFisica AS
  SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, P.flPessoaFisica, P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2,
         P.dsEmail, P.idLogradouro, P.nnEndereco, P.dsComplemento, P.idTipoContribuinteICMS,
         F.dsApelido, F.dtNascimento, F.cdCPF, formatarCPF(F.cdCPF) AS CPF, F.cdRG, F.flMasculino, F.idEstadoCivil,
         F.idProfissao, F.idCidadeNascimento, F.nmPai, F.nmMae, F.nmEmpresa, F.cdTelefoneComercial, F.vlRemuneracao,
         F.flNegativada
  FROM tbgPessoa P
  INNER JOIN tbgPessoaFisica F ON F.idPessoa = P.idPessoa;

-- The person rows with their legal-person data.
CREATE VIEW vwPessoaJuridica AS
  SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, P.flPessoaFisica, P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2,
         P.dsEmail, P.idLogradouro, P.nnEndereco, P.dsComplemento, P.idTipoContribuinteICMS,
         J.nmRazaoSocial, J.cdCNPJ, formatarCNPJ(J.cdCNPJ) AS CNPJ, J.cdIE, J.cdIM, J.idCRT, J.idIndIEDest
  FROM tbgPessoa P
  INNER JOIN tbgPessoaJuridica J ON J.idPessoa = P.idPessoa;
