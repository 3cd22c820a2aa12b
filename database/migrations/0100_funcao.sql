-- Job functions: how their holders earn awards (per sale, or on the shop's sales).
CREATE TABLE tbgFuncao (
  idFuncao {ID},
  nmFuncao VARCHAR(100) NOT NULL,
  dsFuncao VARCHAR(200),
  flComissaoLoja {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgFuncao_nome ON tbgFuncao (nmFuncao);
