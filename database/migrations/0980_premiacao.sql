-- Award tables: what the holders of a job function earn on their sales while
-- a table is in force. A table holds a percentage per payment form and an
-- award per product (a percentage of the sold line, or a fixed amount per
-- line), each product row with a period of its own inside the table's.
-- Dates are whole days, both included.
CREATE TABLE finComissao (
  idComissao {ID},
  idFuncao INTEGER NOT NULL REFERENCES tbgFuncao (idFuncao),
  dtInicio {DATETIME} NOT NULL,
  dtFinal {DATETIME} NOT NULL,
  CHECK (dtInicio <= dtFinal)
);
CREATE INDEX ix_finComissao_funcao ON finComissao (idFuncao, dtInicio);

CREATE TABLE finComissaoModalidade (
  idPagamentoPremiacao {ID},
  idComissao INTEGER NOT NULL REFERENCES finComissao (idComissao),
  idFormaPagamento INTEGER NOT NULL REFERENCES finFormaPagamento (idFormaPagamento),
  prComissao NUMERIC(19,4) NOT NULL
);
CREATE UNIQUE INDEX ux_finComissaoModalidade ON finComissaoModalidade (idComissao, idFormaPagamento);

-- flValor 1: prComissao is an amount in reais per sold line; 0: a percentage
-- of the line's value.
CREATE TABLE finComissaoProduto (
  idComissaoProduto {ID},
  idComissao INTEGER NOT NULL REFERENCES finComissao (idComissao),
  idProduto INTEGER NOT NULL REFERENCES tbgProduto (idProduto),
  prComissao NUMERIC(19,4) NOT NULL CHECK (prComissao > 0),
  flValor {BOOL} NOT NULL DEFAULT 0,
  dtInicio {DATETIME} NOT NULL,
  dtFinal {DATETIME} NOT NULL
);
CREATE UNIQUE INDEX ux_finComissaoProduto ON finComissaoProduto (idComissao, idProduto);

-- A sale that earns its sellers no award.
ALTER TABLE tbgVenda ADD COLUMN flNaoComissiona {BOOL} NOT NULL DEFAULT 0;
