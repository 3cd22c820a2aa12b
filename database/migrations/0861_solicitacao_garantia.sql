-- Warranty requests: a claim that a product a customer bought, or one lying
-- in a store's stock, is defective; its damaged parts and kinds of damage,
-- its notes (some confidential to their author), its attachments and the
-- statuses it moves through.
CREATE TABLE comTipoSolicitacaoGarantia (
  idTipoSolicitacao INTEGER PRIMARY KEY,
  nmTipoSolicitacao VARCHAR(100) NOT NULL
);
INSERT INTO comTipoSolicitacaoGarantia (idTipoSolicitacao, nmTipoSolicitacao) VALUES (1, 'VENDA');
INSERT INTO comTipoSolicitacaoGarantia (idTipoSolicitacao, nmTipoSolicitacao) VALUES (2, 'ESTOQUE');

-- A status in which a request can no longer be edited is "finalising"; the
-- colour is the dot of the request list (0 green ... 5 purple).
ALTER TABLE comStatusSolicitacaoGarantia ADD COLUMN flFinaliza {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE comStatusSolicitacaoGarantia ADD COLUMN dsCor INTEGER NOT NULL DEFAULT 0;
ALTER TABLE comStatusSolicitacaoGarantia ADD COLUMN nnOrdem INTEGER;
UPDATE comStatusSolicitacaoGarantia SET flFinaliza = 1 WHERE idStatusSolicitacao IN (8, 9);
UPDATE comStatusSolicitacaoGarantia SET nnOrdem = idStatusSolicitacao;

ALTER TABLE comSolicitacaoGarantia ADD COLUMN idTipoSolicitacao INTEGER REFERENCES comTipoSolicitacaoGarantia (idTipoSolicitacao);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN idVenda INTEGER REFERENCES tbgVenda (idVenda);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN idNota INTEGER REFERENCES fisNotaFiscal (idNota);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN idProduto INTEGER REFERENCES tbgProduto (idProduto);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN idLoja INTEGER REFERENCES tbgLoja (idLoja);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN idUsuario INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN dsObservacao VARCHAR(500);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN dsObservacaoGarantia VARCHAR(500);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN nmRazaoSocial VARCHAR(250);
ALTER TABLE comSolicitacaoGarantia ADD COLUMN dtRegistro {DATETIME};
CREATE INDEX ix_comSolicitacaoGarantia_venda ON comSolicitacaoGarantia (idVenda);
CREATE INDEX ix_comSolicitacaoGarantia_loja ON comSolicitacaoGarantia (idLoja);

CREATE TABLE comParteOculos (
  idParte {ID},
  dsParte VARCHAR(150) NOT NULL
);
CREATE TABLE comAvaria (
  idAvaria {ID},
  dsAvaria VARCHAR(150) NOT NULL
);
CREATE TABLE comSolicitacaoParteOculos (
  idSolicitacaoParteOculos {ID},
  idParte INTEGER NOT NULL REFERENCES comParteOculos (idParte),
  idSolicitacao INTEGER NOT NULL REFERENCES comSolicitacaoGarantia (idSolicitacao)
);
CREATE UNIQUE INDEX ux_comSolicitacaoParteOculos ON comSolicitacaoParteOculos (idSolicitacao, idParte);
CREATE TABLE comSolicitacaoAvaria (
  idSolicitacaoAvaria {ID},
  idAvaria INTEGER NOT NULL REFERENCES comAvaria (idAvaria),
  idSolicitacao INTEGER NOT NULL REFERENCES comSolicitacaoGarantia (idSolicitacao)
);
CREATE UNIQUE INDEX ux_comSolicitacaoAvaria ON comSolicitacaoAvaria (idSolicitacao, idAvaria);
CREATE TABLE comHistoricoSolicitacaoGarantia (
  idHistorico {ID},
  dsHistorico VARCHAR(250) NOT NULL,
  idUsuario INTEGER NOT NULL REFERENCES tbgPessoa (idPessoa),
  idSolicitacao INTEGER NOT NULL REFERENCES comSolicitacaoGarantia (idSolicitacao),
  flConfidencial {BOOL} NOT NULL DEFAULT 0,
  dtRegistro {DATETIME} NOT NULL
);
CREATE INDEX ix_comHistoricoSolicitacaoGarantia ON comHistoricoSolicitacaoGarantia (idSolicitacao);
CREATE TABLE comArquivoSolicitacaoGarantia (
  idArquivo {ID},
  nmArquivo VARCHAR(250) NOT NULL,
  dsTamanho VARCHAR(150),
  idSolicitacao INTEGER NOT NULL REFERENCES comSolicitacaoGarantia (idSolicitacao),
  idUsuarioEnvio INTEGER REFERENCES tbgPessoa (idPessoa),
  dtEnviado {DATETIME}
);
CREATE INDEX ix_comArquivoSolicitacaoGarantia ON comArquivoSolicitacaoGarantia (idSolicitacao);

-- The rights of the status flow.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000132, 'Excluir Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000132);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000149, 'Alterar Status da Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000149);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000154, 'Desativar Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000154);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000223, 'Finalizar Solicitação de Garantia' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000223);
