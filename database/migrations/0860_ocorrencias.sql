-- Occurrences: after-sale incidents noted against a sale (and, optionally,
-- one of its products), each of a type. The types that belong to warranty
-- requests are marked; deactivated types are offered nowhere but stay for
-- the occurrences already registered with them.
CREATE TABLE tbgTipoOcorrencia (
  idTipoOcorrencia {ID},
  nmTipoOcorrencia VARCHAR(100) NOT NULL,
  flGeraGarantia {BOOL} NOT NULL DEFAULT 0,
  flDesativada {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgTipoOcorrencia_nome ON tbgTipoOcorrencia (nmTipoOcorrencia);

-- An occurrence is written once and never changed; only deleted.
CREATE TABLE tbgOcorrencia (
  idOcorrencia {ID},
  idUsuarioRegistro INTEGER NOT NULL REFERENCES tbgPessoa (idPessoa),
  dtOcorrencia {DATETIME} NOT NULL,
  idTipoOcorrencia INTEGER NOT NULL REFERENCES tbgTipoOcorrencia (idTipoOcorrencia),
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  dsObservacao VARCHAR(500) NOT NULL,
  idProduto INTEGER REFERENCES tbgProduto (idProduto),
  idSolicitacaoGarantia INTEGER
);
CREATE INDEX ix_tbgOcorrencia_data ON tbgOcorrencia (dtOcorrencia);
CREATE INDEX ix_tbgOcorrencia_venda ON tbgOcorrencia (idVenda);
CREATE INDEX ix_tbgOcorrencia_tipo ON tbgOcorrencia (idTipoOcorrencia);

-- Deleting an occurrence is a right of its own.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000261, 'Excluir Ocorrência' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000261);
