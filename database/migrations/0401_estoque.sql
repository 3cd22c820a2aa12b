-- Shop stock and stock movements, with the supplier notes and their tax rows
-- as far as the movements and the purchase history read them (the supplier
-- note registration adds the rest of their columns).

CREATE TABLE fisNotaFiscal (
  idNota {ID},
  cdNota VARCHAR(50),
  idLoja INTEGER REFERENCES tbgLoja (idLoja),
  dtEmissao {DATETIME}
);
CREATE INDEX ix_fisNotaFiscal_loja ON fisNotaFiscal (idLoja);

-- One row per item of a supplier note: what was paid and taxed for a product.
CREATE TABLE tbgTributacaoProduto (
  idTributacaoProduto {ID},
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  idNota INTEGER REFERENCES fisNotaFiscal (idNota),
  qtProduto INTEGER,
  vlBruto {MONEY},
  vlDesconto {MONEY},
  aliqIPI NUMERIC(9,4),
  vlIPI {MONEY},
  aliqICMS NUMERIC(9,4),
  vlICMS {MONEY},
  vlBcICMS {MONEY}
);
CREATE INDEX ix_tbgTributacaoProduto_produto ON tbgTributacaoProduto (idProduto, idTributacaoProduto);
CREATE INDEX ix_tbgTributacaoProduto_nota ON tbgTributacaoProduto (idNota);

-- The stock of one product in one shop. Sales and stock documents reference
-- the row by its key; a product has at most one row per shop.
CREATE TABLE estProdutoLoja (
  idProdutoLoja {ID},
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  qtAtual INTEGER NOT NULL DEFAULT 0,
  qtIdeal INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_estProdutoLoja_produto_loja ON estProdutoLoja (idProduto, idLoja);
CREATE INDEX ix_estProdutoLoja_loja ON estProdutoLoja (idLoja);

-- Who created, corrected or deleted a stock row by hand, from what to what
-- and why (I insert, U correction, D delete).
CREATE TABLE estProdutoLojaHistorico (
  idProdutoLojaHistorico {ID},
  idProdutoLoja INTEGER NOT NULL,
  idProduto INTEGER NOT NULL,
  idLoja INTEGER NOT NULL,
  tpOperacao CHAR(1) NOT NULL,
  qtAtualAnterior INTEGER,
  qtAtual INTEGER,
  qtIdealAnterior INTEGER,
  qtIdeal INTEGER,
  idUsuario INTEGER,
  dtRegistro {DATETIME} NOT NULL,
  dsJustificativa VARCHAR(250)
);
CREATE INDEX ix_estProdutoLojaHistorico_linha ON estProdutoLojaHistorico (idProdutoLoja);

-- Movement types. flEntrada tells the reports on which side a movement falls;
-- tpEstoque is what a line of the type does to the shop's stock row:
-- E adds the quantity, S takes it away, A sets the stock to the counted
-- quantity, N leaves the stock alone (supplier notes reach the stock when the
-- shop confirms the receipt).
CREATE TABLE estTipoMovimento (
  idTipoMovimento INTEGER PRIMARY KEY,
  dsTipoMovimento VARCHAR(100) NOT NULL,
  flEntrada {BOOL} NOT NULL DEFAULT 0,
  flDesativado {BOOL} NOT NULL DEFAULT 0,
  tpEstoque CHAR(1) NOT NULL DEFAULT 'N' CHECK (tpEstoque IN ('E', 'S', 'A', 'N'))
);
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (2, 'ENTRADA DE NOTA FISCAL DE FORNECEDOR', 1, 'N');
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (3, 'VENDA', 0, 'S');
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (4, 'ACERTO DE ESTOQUE', 1, 'A');
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (9, 'ENTRADA POR NF-E', 1, 'E');
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (11, 'SAÍDA POR NF-E', 0, 'S');
INSERT INTO estTipoMovimento (idTipoMovimento, dsTipoMovimento, flEntrada, tpEstoque) VALUES (14, 'IMPORTAÇÃO DE NF-E DE FORNECEDOR', 1, 'N');

CREATE TABLE estMovimento (
  idMovimento {ID},
  dtMovimento {DATETIME} NOT NULL,
  dsMovimento VARCHAR(250),
  vlMovimento {MONEY},
  idCFOP INTEGER,
  idTipoMovimento INTEGER NOT NULL REFERENCES estTipoMovimento (idTipoMovimento),
  idNota INTEGER REFERENCES fisNotaFiscal (idNota),
  idVenda INTEGER,
  idNFe INTEGER,
  idUsuario INTEGER,
  idLoja INTEGER REFERENCES tbgLoja (idLoja)
);
CREATE INDEX ix_estMovimento_loja_data ON estMovimento (idLoja, dtMovimento);
CREATE INDEX ix_estMovimento_nota ON estMovimento (idNota);
CREATE INDEX ix_estMovimento_venda ON estMovimento (idVenda);

-- A product line of a movement. idProdutoLoja and qtEstoque record what the
-- line did to the shop's stock, so that removing the movement undoes exactly
-- that, whatever happened to its type meanwhile.
CREATE TABLE estMovimentoProduto (
  idMovimentoProduto {ID},
  idMovimento INTEGER NOT NULL REFERENCES estMovimento (idMovimento),
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  qtProduto INTEGER NOT NULL,
  vlProduto {MONEY},
  cdProdutoFornecedor VARCHAR(150),
  idFornecedor INTEGER REFERENCES estFornecedor (idPessoa),
  idProdutoFornecedor INTEGER REFERENCES tbgProdutoFornecedor (idProdutoFornecedor),
  idProdutoLoja INTEGER REFERENCES estProdutoLoja (idProdutoLoja),
  qtEstoque INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_estMovimentoProduto_movimento ON estMovimentoProduto (idMovimento);
CREATE INDEX ix_estMovimentoProduto_produto ON estMovimentoProduto (idProduto);

-- A product in a shop with its stock, as sales, reports and lens orders read it.
CREATE VIEW vwProduto AS
  SELECT PL.idProdutoLoja, PL.idProduto, PL.idLoja, L.nmLoja, L.cdLoja, PL.qtAtual, PL.qtIdeal,
         P.cdProduto, P.cdReferencia, P.dsProduto, P.idGrupo, G.nmGrupo, P.idMarca, MA.nmMarca,
         P.idModelo, MO.nmModelo, P.idFabricante, F.nmFabricante, P.idMaterial, MT.nmMaterial,
         P.vlVenda, P.vlCusto, P.vlCustoNota, P.vlCustoMarkUp, P.flSemContagem,
         COALESCE(G.flValorTabela, 0) AS flValorTabela, P.idStatus, P.sgUnidade, P.NCM, P.CEST
  FROM estProdutoLoja PL
  JOIN tbgProduto P ON P.idProduto = PL.idProduto
  JOIN tbgLoja L ON L.idLoja = PL.idLoja
  LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
  LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca
  LEFT JOIN tbgModelo MO ON MO.idModelo = P.idModelo
  LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante
  LEFT JOIN tbgMaterial MT ON MT.idMaterial = P.idMaterial;

-- The price table: every product with its classification and lens ranges.
CREATE VIEW vwTabelaProdutos AS
  SELECT P.idProduto, P.cdProduto, P.dsProduto, P.cdReferencia, P.idGrupo, G.nmGrupo, MA.nmMarca, F.nmFabricante,
         P.idStatus, P.vlVenda, P.nnAbbe, P.nnIR, P.nnDiametroMin, P.nnDiametroMax, P.nnAlturaMin, P.nnAlturaMax,
         P.nnEsfericoMin, P.nnEsfericoMax, P.nnCilindricoMin, P.nnCilindricoMax, P.nnAdicaoMin, P.nnAdicaoMax
  FROM tbgProduto P
  LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo
  LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca
  LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante;
