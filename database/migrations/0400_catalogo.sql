-- The product catalogue: the five classifications, product statuses, the
-- fiscal lookups a product carries, the products themselves and the codes
-- suppliers give them.

CREATE TABLE tbgGrupo (
  idGrupo {ID},
  nmGrupo VARCHAR(50) NOT NULL,
  flValorTabela {BOOL} NOT NULL DEFAULT 0,
  flSolicitaOS {BOOL} NOT NULL DEFAULT 0,
  flReceituario {BOOL} NOT NULL DEFAULT 0,
  flVendaPar {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgGrupo_nome ON tbgGrupo (nmGrupo);
-- Groups with a meaning elsewhere: 1 and 4 are frames for the lens orders, 2
-- is the lens group, the only one whose products carry lens ranges.
INSERT INTO tbgGrupo (idGrupo, nmGrupo, flValorTabela, flSolicitaOS, flReceituario, flVendaPar) VALUES (1, 'ARMAÇÕES', 0, 1, 1, 0);
INSERT INTO tbgGrupo (idGrupo, nmGrupo, flValorTabela, flSolicitaOS, flReceituario, flVendaPar) VALUES (2, 'LENTES', 0, 1, 1, 1);
INSERT INTO tbgGrupo (idGrupo, nmGrupo, flValorTabela, flSolicitaOS, flReceituario, flVendaPar) VALUES (4, 'ÓCULOS SOLARES', 0, 1, 0, 0);

CREATE TABLE tbgMarca (
  idMarca {ID},
  nmMarca VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tbgMarca_nome ON tbgMarca (nmMarca);

CREATE TABLE tbgModelo (
  idModelo {ID},
  nmModelo VARCHAR(150) NOT NULL
);
CREATE INDEX ix_tbgModelo_nome ON tbgModelo (nmModelo);

CREATE TABLE tbgFabricante (
  idFabricante {ID},
  nmFabricante VARCHAR(150) NOT NULL
);
CREATE INDEX ix_tbgFabricante_nome ON tbgFabricante (nmFabricante);

CREATE TABLE tbgMaterial (
  idMaterial {ID},
  nmMaterial VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tbgMaterial_nome ON tbgMaterial (nmMaterial);

-- Product status: 1 on sale, 2 no longer sold.
CREATE TABLE tbgStatus (
  idStatus INTEGER PRIMARY KEY,
  nmStatus VARCHAR(50) NOT NULL
);
INSERT INTO tbgStatus (idStatus, nmStatus) VALUES (1, 'ATIVO');
INSERT INTO tbgStatus (idStatus, nmStatus) VALUES (2, 'INATIVO');

-- Origin of the goods (the first digit of the ICMS CST).
CREATE TABLE fisOrigemMercadoria (
  idOrigemMercadoria INTEGER PRIMARY KEY,
  cdOrigemMercadoria VARCHAR(5) NOT NULL,
  dsOrigemMercadoria VARCHAR(200) NOT NULL
);
INSERT INTO fisOrigemMercadoria VALUES (1, '0', 'NACIONAL, EXCETO AS INDICADAS NOS CÓDIGOS 3, 4, 5 E 8');
INSERT INTO fisOrigemMercadoria VALUES (2, '1', 'ESTRANGEIRA - IMPORTAÇÃO DIRETA, EXCETO A INDICADA NO CÓDIGO 6');
INSERT INTO fisOrigemMercadoria VALUES (3, '2', 'ESTRANGEIRA - ADQUIRIDA NO MERCADO INTERNO, EXCETO A INDICADA NO CÓDIGO 7');
INSERT INTO fisOrigemMercadoria VALUES (4, '3', 'NACIONAL, CONTEÚDO DE IMPORTAÇÃO SUPERIOR A 40% E INFERIOR OU IGUAL A 70%');
INSERT INTO fisOrigemMercadoria VALUES (5, '4', 'NACIONAL, PRODUZIDA CONFORME OS PROCESSOS PRODUTIVOS BÁSICOS');
INSERT INTO fisOrigemMercadoria VALUES (6, '5', 'NACIONAL, CONTEÚDO DE IMPORTAÇÃO INFERIOR OU IGUAL A 40%');
INSERT INTO fisOrigemMercadoria VALUES (7, '6', 'ESTRANGEIRA - IMPORTAÇÃO DIRETA, SEM SIMILAR NACIONAL, LISTA DA CAMEX');
INSERT INTO fisOrigemMercadoria VALUES (8, '7', 'ESTRANGEIRA - MERCADO INTERNO, SEM SIMILAR NACIONAL, LISTA DA CAMEX');
INSERT INTO fisOrigemMercadoria VALUES (9, '8', 'NACIONAL, CONTEÚDO DE IMPORTAÇÃO SUPERIOR A 70%');

-- ICMS tax situation of the goods: CST of the normal regime and CSOSN of the
-- simplified one.
CREATE TABLE fisSituacaoTributaria (
  idSituacaoTributaria INTEGER PRIMARY KEY,
  cdSituacaoTributaria VARCHAR(5) NOT NULL,
  dsSituacaoTributaria VARCHAR(200) NOT NULL
);
INSERT INTO fisSituacaoTributaria VALUES (1, '00', 'TRIBUTADA INTEGRALMENTE');
INSERT INTO fisSituacaoTributaria VALUES (2, '10', 'TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA');
INSERT INTO fisSituacaoTributaria VALUES (3, '20', 'COM REDUÇÃO DE BASE DE CÁLCULO');
INSERT INTO fisSituacaoTributaria VALUES (4, '30', 'ISENTA OU NÃO TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA');
INSERT INTO fisSituacaoTributaria VALUES (5, '40', 'ISENTA');
INSERT INTO fisSituacaoTributaria VALUES (6, '41', 'NÃO TRIBUTADA');
INSERT INTO fisSituacaoTributaria VALUES (7, '50', 'SUSPENSÃO');
INSERT INTO fisSituacaoTributaria VALUES (8, '51', 'DIFERIMENTO');
INSERT INTO fisSituacaoTributaria VALUES (9, '60', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA');
INSERT INTO fisSituacaoTributaria VALUES (10, '70', 'COM REDUÇÃO DE BASE DE CÁLCULO E COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA');
INSERT INTO fisSituacaoTributaria VALUES (11, '90', 'OUTRAS');
INSERT INTO fisSituacaoTributaria VALUES (12, '101', 'TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSÃO DE CRÉDITO');
INSERT INTO fisSituacaoTributaria VALUES (13, '102', 'TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSÃO DE CRÉDITO');
INSERT INTO fisSituacaoTributaria VALUES (14, '103', 'ISENÇÃO DO ICMS NO SIMPLES NACIONAL PARA FAIXA DE RECEITA BRUTA');
INSERT INTO fisSituacaoTributaria VALUES (15, '201', 'SIMPLES NACIONAL COM PERMISSÃO DE CRÉDITO E COBRANÇA DO ICMS POR ST');
INSERT INTO fisSituacaoTributaria VALUES (16, '202', 'SIMPLES NACIONAL SEM PERMISSÃO DE CRÉDITO E COBRANÇA DO ICMS POR ST');
INSERT INTO fisSituacaoTributaria VALUES (17, '203', 'ISENÇÃO NO SIMPLES NACIONAL PARA FAIXA DE RECEITA BRUTA E COBRANÇA DO ICMS POR ST');
INSERT INTO fisSituacaoTributaria VALUES (18, '300', 'IMUNE');
INSERT INTO fisSituacaoTributaria VALUES (19, '400', 'NÃO TRIBUTADA PELO SIMPLES NACIONAL');
INSERT INTO fisSituacaoTributaria VALUES (20, '500', 'ICMS COBRADO ANTERIORMENTE POR ST OU POR ANTECIPAÇÃO');
INSERT INTO fisSituacaoTributaria VALUES (21, '900', 'OUTROS');

CREATE TABLE tbgProduto (
  idProduto {ID},
  cdProduto VARCHAR(13) NOT NULL,
  dsProduto VARCHAR(150) NOT NULL,
  cdReferencia VARCHAR(100) NOT NULL,
  idGrupo INTEGER REFERENCES tbgGrupo (idGrupo),
  idMarca INTEGER REFERENCES tbgMarca (idMarca),
  idModelo INTEGER REFERENCES tbgModelo (idModelo),
  idFabricante INTEGER REFERENCES tbgFabricante (idFabricante),
  idMaterial INTEGER REFERENCES tbgMaterial (idMaterial),
  idStatus INTEGER NOT NULL DEFAULT 1 REFERENCES tbgStatus (idStatus),
  sgUnidade VARCHAR(2),
  NCM VARCHAR(8),
  CEST VARCHAR(7),
  idSituacaoTributaria INTEGER REFERENCES fisSituacaoTributaria (idSituacaoTributaria),
  idOrigemMercadoria INTEGER REFERENCES fisOrigemMercadoria (idOrigemMercadoria),
  vlCusto {MONEY},
  vlCustoNota {MONEY},
  vlCustoMarkUp {MONEY},
  vlVenda {MONEY},
  flSemContagem {BOOL} NOT NULL DEFAULT 0,
  nnDiametroMin INTEGER,
  nnDiametroMax INTEGER,
  nnAbbe INTEGER,
  nnAlturaMin INTEGER,
  nnAlturaMax INTEGER,
  nnEsfericoMin NUMERIC(8,2),
  nnEsfericoMax NUMERIC(8,2),
  nnCilindricoMin NUMERIC(8,2),
  nnCilindricoMax NUMERIC(8,2),
  nnAdicaoMin NUMERIC(8,2),
  nnAdicaoMax NUMERIC(8,2),
  nnIR NUMERIC(8,2)
);
-- A code names one product (labels and scanners rely on it); references are
-- checked when a product is created.
CREATE UNIQUE INDEX ux_tbgProduto_codigo ON tbgProduto (cdProduto);
CREATE INDEX ix_tbgProduto_referencia ON tbgProduto (cdReferencia);
CREATE INDEX ix_tbgProduto_descricao ON tbgProduto (dsProduto);
CREATE INDEX ix_tbgProduto_grupo ON tbgProduto (idGrupo);
-- Codes the product procedure gives to products registered without one.
CREATE SEQUENCE SQ_cdProduto START WITH 1000;

-- The code a supplier gives one of our products (remembered from its notes).
CREATE TABLE tbgProdutoFornecedor (
  idProdutoFornecedor {ID},
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  idFornecedor INTEGER NOT NULL REFERENCES estFornecedor (idPessoa),
  cdProdutoFornecedor VARCHAR(150) NOT NULL,
  cEAN VARCHAR(20)
);
CREATE INDEX ix_tbgProdutoFornecedor_produto ON tbgProdutoFornecedor (idProduto);
CREATE INDEX ix_tbgProdutoFornecedor_codigo ON tbgProdutoFornecedor (idFornecedor, cdProdutoFornecedor);

-- Suppliers as the catalogue shows them. A supplier is its legal person:
-- trade name from the person, CNPJ from the legal person. The registered name
-- belongs to the legal-person registration, which brings that column; until
-- then the view has it empty.
CREATE VIEW vwFornecedor AS
  SELECT F.idPessoa AS idFornecedor, F.idPessoa AS idPessoaJuridica, F.flAtivo,
         P.nmPessoa AS nmFantasia, CAST(NULL AS VARCHAR(150)) AS nmRazaoSocial, J.cdCNPJ
  FROM estFornecedor F
  JOIN tbgPessoa P ON P.idPessoa = F.idPessoa
  LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = F.idPessoa;
