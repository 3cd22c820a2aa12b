-- Shops as the shop registration keeps them: the legal person behind each
-- shop, its type, the fiscal settings every document of the shop reads and
-- the company parameter sets the shops take their interest and fiscal-manager
-- data from.

-- What a shop is. Type 3 is a place that sells under no company of its own,
-- so it has no legal person; the others are shops with one.
CREATE TABLE estTipoLoja (
  idTipoLoja INTEGER PRIMARY KEY,
  nmTipoLoja VARCHAR(100) NOT NULL
);
INSERT INTO estTipoLoja (idTipoLoja, nmTipoLoja) VALUES (1, 'LOJA FÍSICA');
INSERT INTO estTipoLoja (idTipoLoja, nmTipoLoja) VALUES (2, 'LOJA VIRTUAL');
INSERT INTO estTipoLoja (idTipoLoja, nmTipoLoja) VALUES (3, 'ADMINISTRATIVO');

DROP VIEW vwLoja;

-- The shop's person is always a legal person.
ALTER TABLE tbgLoja RENAME COLUMN idPessoa TO idPessoaJuridica;

ALTER TABLE tbgLoja ADD COLUMN flDesativada {BOOL} NOT NULL DEFAULT 0;
UPDATE tbgLoja SET flDesativada = 1 - flAtivo;
ALTER TABLE tbgLoja DROP COLUMN flAtivo;

ALTER TABLE tbgLoja ADD COLUMN idTipoLoja INTEGER REFERENCES estTipoLoja (idTipoLoja);
ALTER TABLE tbgLoja ADD COLUMN QtdDiasRetroativoVenda INTEGER NOT NULL DEFAULT 0;
-- The shop's branch in the financial system's database (dbTUVOR.vwFilial):
-- another database, so no foreign key.
ALTER TABLE tbgLoja ADD COLUMN idFilialFinanceira INTEGER;
-- CF-e SAT: the shop's signature, the card validator's keys and the SAT
-- equipment's activation code, which is kept sealed (see core/Segredo.h).
ALTER TABLE tbgLoja ADD COLUMN SignAC VARCHAR(500);
ALTER TABLE tbgLoja ADD COLUMN chAcessoValidador VARCHAR(50);
ALTER TABLE tbgLoja ADD COLUMN chRequisicao VARCHAR(50);
ALTER TABLE tbgLoja ADD COLUMN cdAtivacao VARCHAR(300);
-- NF-e numbering: the series and the last number are set once; the next
-- number is kept by the database.
ALTER TABLE tbgLoja ADD COLUMN cdSerie VARCHAR(10);
ALTER TABLE tbgLoja ADD COLUMN cdUltimaNFe INTEGER;
ALTER TABLE tbgLoja ADD COLUMN cdProximaNFe INTEGER;
-- The fiscal route: 0 = the fiscal-document manager, 1 = eNotas, with the
-- shop's company id there.
ALTER TABLE tbgLoja ADD COLUMN flENotas {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE tbgLoja ADD COLUMN dsIdEmpresaENotas VARCHAR(50) NOT NULL DEFAULT '';
-- Every card payment names its request key; two shops never share one.
CREATE UNIQUE INDEX ux_tbgLoja_requisicao ON tbgLoja (chRequisicao);
CREATE INDEX ix_tbgLoja_pessoa ON tbgLoja (idPessoaJuridica);

-- Parameter sets of the head-office companies. TokenIBPT and dsSenha are
-- kept sealed, like the activation code above.
CREATE TABLE tbgParametrosEmpresa (
  idParametrosEmpresa {ID},
  idPessoaJuridica INTEGER REFERENCES tbgPessoa (idPessoa),
  TokenIBPT {TEXT},
  qtDiasJuros INTEGER NOT NULL DEFAULT 0,
  vlJuros NUMERIC(9,4) NOT NULL DEFAULT 0,
  nmGrupo VARCHAR(100),
  dsSenha {TEXT}
);

-- The shops of a parameter set; a shop belongs to one set at most.
CREATE TABLE tbgParametrosEmpresaLoja (
  idLoja INTEGER PRIMARY KEY REFERENCES tbgLoja (idLoja),
  idParametroEmpresa INTEGER NOT NULL REFERENCES tbgParametrosEmpresa (idParametrosEmpresa)
);
CREATE INDEX ix_tbgParametrosEmpresaLoja_set ON tbgParametrosEmpresaLoja (idParametroEmpresa);

-- The financial system's branches, read by the shop registration. It is
-- another system's database: only what is read here.
CREATE TABLE dbTUVOR.tbFilial (
  idFilial INTEGER PRIMARY KEY,
  nmFilial VARCHAR(100) NOT NULL,
  idEmpresa INTEGER NOT NULL
);
-- [postgres]
CREATE VIEW dbTUVOR.vwFilial AS SELECT idFilial, nmFilial, idEmpresa FROM dbTUVOR.tbFilial;
-- [end]
-- [sqlite]
CREATE VIEW dbTUVOR.vwFilial AS SELECT idFilial, nmFilial, idEmpresa FROM tbFilial;
-- [end]

-- Every person with its natural- or legal-person data, as the screens that
-- take either kind read them.
CREATE VIEW vwPessoa AS
  SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, CASE WHEN P.flPessoaFisica = 1 THEN 'F' ELSE 'J' END AS Tipo,
         P.flPessoaFisica, COALESCE(F.cdCPF, J.cdCNPJ) AS cdCPFCNPJ, F.cdRG, F.dtNascimento, F.flMasculino,
         F.dsApelido, J.nmRazaoSocial, J.cdIE, J.cdIM, J.idCRT, P.idLogradouro, P.nnEndereco, P.dsComplemento,
         P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2, P.dsEmail, COALESCE(F.flNegativada, 0) AS flNegativada
  FROM tbgPessoa P
  LEFT JOIN tbgPessoaFisica F ON F.idPessoa = P.idPessoa
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = P.idPessoa;

-- The shop as the rest of the program reads it: the shop row, its legal
-- person and address, and the parameter set it belongs to. TokenIBPT and
-- dsSenha come sealed: only core/Segredo.h opens them. The activation code
-- is left out: nothing reads it but the shop registration.
CREATE VIEW vwLoja AS
  SELECT L.idLoja, L.cdLoja, L.nmLoja, L.idTipoLoja, L.idResponsavel, L.idRegiao, L.flDesativada,
         L.idPessoaJuridica, P.nmPessoa AS nmFantasia, J.nmRazaoSocial, J.cdCNPJ, J.cdIE, J.cdIM, J.idCRT,
         P.dsEmail, P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2,
         P.idLogradouro, P.nnEndereco, P.dsComplemento, E.nmLogradouro, E.cdCEP, E.idBairro, E.nmBairro,
         E.idCidade, E.nmCidade, E.idEstado, E.sgEstado, ES.aliqICMS,
         L.SignAC, L.chAcessoValidador, L.chRequisicao, L.cdSerie, L.cdUltimaNFe, L.cdProximaNFe,
         L.QtdDiasRetroativoVenda, L.flENotas, L.dsIdEmpresaENotas, L.idFilialFinanceira,
         PL.idParametroEmpresa AS idParametrosEmpresa, PE.idPessoaJuridica AS idMatriz, M.cdCNPJ AS cdCNPJMatriz,
         PE.vlJuros, PE.qtDiasJuros, PE.nmGrupo, PE.dsSenha, PE.TokenIBPT
  FROM tbgLoja L
  LEFT JOIN tbgPessoa P ON P.idPessoa = L.idPessoaJuridica
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica
  LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro
  LEFT JOIN tbgEstado ES ON ES.idEstado = E.idEstado
  LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja
  LEFT JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = PL.idParametroEmpresa
  LEFT JOIN tbgPessoaJuridica M ON M.idPessoa = PE.idPessoaJuridica;

-- The interest the receivables charge per shop.
CREATE VIEW vwParametroLoja AS
  SELECT PL.idLoja, PE.idParametrosEmpresa, PE.idPessoaJuridica AS idMatriz, PE.vlJuros, PE.qtDiasJuros
  FROM tbgParametrosEmpresaLoja PL
  INNER JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = PL.idParametroEmpresa;

-- The shop registration's menu code and the code that opens the fiscal
-- settings of shops and companies.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000090, 'Parâmetros fiscais das lojas' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000090);
