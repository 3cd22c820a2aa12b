-- Stock operations of the shops: losses, stock counts with their staff, the
-- fiscal inventory snapshots the SPED file is written from, and the lens-type
-- pictures of the lens orders.

-- A loss of goods of a shop (parts broken while serving a customer...) and
-- its products. Registering a loss writes no stock: the record explains the
-- shortage the next stock count finds.
CREATE TABLE estPerda (
  idPerda {ID},
  dsObservacao VARCHAR(500),
  dtEvento {DATETIME} NOT NULL,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idUsuario INTEGER,
  dtRegistro {DATETIME}
);
CREATE INDEX ix_estPerda_evento ON estPerda (dtEvento);
CREATE INDEX ix_estPerda_loja ON estPerda (idLoja, dtEvento);

CREATE TABLE estPerdaProduto (
  idPerdaProduto {ID},
  idPerda INTEGER NOT NULL REFERENCES estPerda (idPerda),
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  qtProduto INTEGER NOT NULL,
  vlProduto {MONEY}
);
CREATE INDEX ix_estPerdaProduto_perda ON estPerdaProduto (idPerda);

-- A stock count of one shop: pending while the shop scans, finished by
-- prFinalzaBalanco, which brings the shop's stock to what was counted through
-- a stock adjustment movement (idMovimento) whose lines record each difference.
CREATE TABLE estBalanco (
  idBalanco {ID},
  cdBalanco INTEGER NOT NULL,
  qtPessoasRateio INTEGER,
  prcMulta NUMERIC(9,4),
  dtInicio {DATETIME} NOT NULL,
  dtFim {DATETIME},
  idResponsavel INTEGER,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  flPendente {BOOL} NOT NULL DEFAULT 1,
  dsObservacao VARCHAR(500),
  dsObservacaoFinalizado VARCHAR(500),
  idMovimento INTEGER REFERENCES estMovimento (idMovimento)
);
CREATE UNIQUE INDEX ux_estBalanco_codigo ON estBalanco (cdBalanco);
CREATE INDEX ix_estBalanco_loja ON estBalanco (idLoja);
CREATE SEQUENCE SQ_cdBalanco START WITH 1;

CREATE TABLE estBalancoProduto (
  idBalanco INTEGER NOT NULL REFERENCES estBalanco (idBalanco),
  idProdutoLoja INTEGER NOT NULL REFERENCES estProdutoLoja (idProdutoLoja),
  qtIdentificado INTEGER NOT NULL DEFAULT 0,
  qtContagem INTEGER NOT NULL DEFAULT 0,
  vlCusto {MONEY},
  vlVenda {MONEY},
  PRIMARY KEY (idBalanco, idProdutoLoja)
);

CREATE TABLE estBalancoPessoa (
  idBalanco INTEGER NOT NULL REFERENCES estBalanco (idBalanco),
  idPessoa INTEGER NOT NULL,
  flResponsavel {BOOL} NOT NULL DEFAULT 0,
  PRIMARY KEY (idBalanco, idPessoa)
);

-- The fiscal inventory: a snapshot of the accounting stock of some shops at a
-- date, valued at average cost, signed by an accountant.
CREATE TABLE fisInventario (
  idInventario {ID},
  cdInventario INTEGER NOT NULL,
  dtInventario {DATETIME} NOT NULL,
  idPessoa INTEGER NOT NULL REFERENCES tbgPessoa (idPessoa),
  nnInscricao VARCHAR(50),
  cdCNPJ VARCHAR(50),
  dsObservacao VARCHAR(250),
  dtRegistro {DATETIME} NOT NULL,
  idUsuario INTEGER
);
CREATE UNIQUE INDEX ux_fisInventario_codigo ON fisInventario (cdInventario);
CREATE SEQUENCE SQ_cdInventario START WITH 1;

CREATE TABLE fisInventarioProduto (
  idInventarioProduto {ID},
  idInventario INTEGER NOT NULL REFERENCES fisInventario (idInventario),
  idProdutoLoja INTEGER NOT NULL REFERENCES estProdutoLoja (idProdutoLoja),
  qtProduto INTEGER NOT NULL,
  vlCusto NUMERIC(15,4),
  vlVenda {MONEY}
);
CREATE INDEX ix_fisInventarioProduto_inventario ON fisInventarioProduto (idInventario);

-- Shops the fiscal inventory never offers (the head office and the
-- warehouse), as a list of shop keys.
INSERT INTO tbgParametro (idParametro, nmParametro, vlTexto) VALUES (770, 'LOJAS FORA DO INVENTÁRIO FISCAL (IDS SEPARADOS POR VÍRGULA)', '1, 14');

-- Pictures of the lens types (PNG) that the lens orders show.
CREATE TABLE tbgImagem (
  idImagem {ID},
  dsImagem VARCHAR(150),
  Imagem {BLOB} NOT NULL
);

-- Operation codes of the stock count's commands, and the one that lets a
-- user correct a line's system quantity during a count.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000079, 'Balanço - Finalizar' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000079);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000080, 'Balanço - Produtos Divergentes' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000080);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000081, 'Balanço - Relatório de Balanço' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000081);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000082, 'Balanço - Relatório de Finalização' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000082);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000770, 'Balanço - Alterar Qtd. Produto Estoque' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000770);
