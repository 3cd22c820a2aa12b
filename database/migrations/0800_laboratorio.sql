-- The laboratory: activities and responsibility centres, the workflow of each
-- store, the service orders (OS) with their events, and the fixed rows the
-- program gives a meaning to.

-- Activities and centres.
ALTER TABLE labAtividade ADD COLUMN dsAtividade VARCHAR(250);
ALTER TABLE labAtividade ADD COLUMN nnDias INTEGER;
ALTER TABLE labCentroResponsabilidade ADD COLUMN cdCentroResponsabilidade INTEGER;
ALTER TABLE labCentroResponsabilidade ADD COLUMN flAbaDetalhes {BOOL};
ALTER TABLE labCentroResponsabilidade ADD COLUMN flAbaEventos {BOOL};
UPDATE labCentroResponsabilidade SET cdCentroResponsabilidade = idCentroResponsabilidade WHERE cdCentroResponsabilidade IS NULL;
CREATE UNIQUE INDEX ux_labAtividadeCentro ON labAtividadeCentro (idCentroResponsabilidade, idAtividade);
CREATE UNIQUE INDEX ux_labOperacao_codigo ON labOperacao (cdOperacao);

-- Activities with a fixed role: back in the store for checking, waiting for
-- pick-up, at the agency.
INSERT INTO labAtividade (idAtividade, nmAtividade, dsAtividade) VALUES (4, 'CONFERÊNCIA NA LOJA', 'A OS voltou à loja para conferência');
INSERT INTO labAtividade (idAtividade, nmAtividade, dsAtividade) VALUES (5, 'AGUARDANDO RETIRADA', 'A OS aguarda a retirada pelo cliente na loja');
INSERT INTO labAtividade (idAtividade, nmAtividade, dsAtividade) VALUES (13, 'AGÊNCIA', 'A OS está na agência para entrega');

-- The laboratory permissions a centre grants its users.
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (1, 'PRODUTOS', 'Aba Produtos da solicitação de lentes');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (2, 'HISTÓRICO', 'Aba Histórico da solicitação de lentes');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (4, 'VISUALIZAR', 'Visualizar a OS no monitoramento');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (5, 'PRODUTO', 'Alterar o produto da venda no monitoramento');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (6, 'REJEITAR', 'Rejeitar a OS no monitoramento');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (7, 'MODIFICAR', 'Modificar a OS das atividades do centro no monitoramento');
INSERT INTO labOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (8, 'PAGAMENTO', 'Aba Pagamento da solicitação de lentes');

-- Workflows: who created each one and when; a store follows at most one
-- workflow, and the active steps of a workflow have one position each.
ALTER TABLE labWorkflow RENAME COLUMN nmWorkflow TO dsWorkflow;
ALTER TABLE labWorkflow ADD COLUMN idUsuario INTEGER;
ALTER TABLE labWorkflow ADD COLUMN dtRegistro {DATETIME};
CREATE UNIQUE INDEX ux_labWorkflowLojas_loja ON labWorkflowLojas (idLoja);
CREATE UNIQUE INDEX ux_labWorkflowAtividade_ordem ON labWorkflowAtividade (idWorkflow, nnOrdem) WHERE flDesativada = 0;

DROP VIEW vwWorkflow;
CREATE VIEW vwWorkflow AS
  SELECT WL.idLoja, WA.idWorkflowAtividade, WA.idWorkflow, WA.nnOrdem, WA.idAtividadeCentro, WA.flEmiteCFe, A.idAtividade,
         A.nmAtividade, A.nnDias, C.idCentroResponsabilidade, C.nmCentroResponsabilidade AS nmCentro,
         C.nmCentroResponsabilidade || ' - ' || A.nmAtividade AS nmCentroAtividade
  FROM labWorkflowAtividade WA
  JOIN labWorkflowLojas WL ON WL.idWorkflow = WA.idWorkflow
  JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro
  JOIN labAtividade A ON A.idAtividade = AC.idAtividade
  JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = AC.idCentroResponsabilidade
  WHERE WA.flDesativada = 0;

-- Service orders.
ALTER TABLE labStatusOS ADD COLUMN nnImagem INTEGER;
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (7, 'Rejeitada pelo Laboratório');
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (10, 'Concluída');
UPDATE labStatusOS SET nnImagem = idStatusOS;

ALTER TABLE labOS ADD COLUMN idUsuario INTEGER;
ALTER TABLE labOS ADD COLUMN dtConsulta {DATETIME};
ALTER TABLE labOS ADD COLUMN dtPrevisao {DATETIME};
ALTER TABLE labOS ADD COLUMN nnNFE VARCHAR(50);
ALTER TABLE labOS ADD COLUMN idArmacao INTEGER;
ALTER TABLE labOS ADD COLUMN idLente INTEGER;
ALTER TABLE labOS ADD COLUMN idImagemLente INTEGER;
ALTER TABLE labOS ADD COLUMN odlEsferico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odlCilindrico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odlEixo VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odlDP VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oelEsferico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oelCilindrico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oelEixo VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oelDP VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odpEsferico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odpCilindrico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odpEixo VARCHAR(10);
ALTER TABLE labOS ADD COLUMN odpDP VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oepEsferico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oepCilindrico VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oepEixo VARCHAR(10);
ALTER TABLE labOS ADD COLUMN oepDP VARCHAR(10);
ALTER TABLE labOS ADD COLUMN Adicao NUMERIC(19,4);
ALTER TABLE labOS ADD COLUMN Ponte VARCHAR(10);
ALTER TABLE labOS ADD COLUMN AM VARCHAR(10);
ALTER TABLE labOS ADD COLUMN AH VARCHAR(10);
ALTER TABLE labOS ADD COLUMN AV VARCHAR(10);
ALTER TABLE labOS ADD COLUMN DP VARCHAR(10);
ALTER TABLE labOS ADD COLUMN CO VARCHAR(10);
ALTER TABLE labOS ADD COLUMN ALT VARCHAR(10);
ALTER TABLE labOS ADD COLUMN dbloco VARCHAR(10);
ALTER TABLE labOS ADD COLUMN dsObservacao VARCHAR(250);
ALTER TABLE labOS ADD COLUMN dtAtendida {DATETIME};
ALTER TABLE labOS ADD COLUMN flVendaCancelada {BOOL} NOT NULL DEFAULT 0;
CREATE INDEX ix_labOS_etapa ON labOS (idWorkflowAtividade);

CREATE SEQUENCE SQ_cdOS START WITH 1;
-- [postgres]
SELECT setval('sq_cdos', COALESCE((SELECT MAX(cdOS) FROM labOS), 0) + 1, false);
-- [sqlite]
UPDATE ivelo_sequence SET value = COALESCE((SELECT MAX(cdOS) FROM labOS), 0) WHERE name = 'sq_cdos';
-- [end]

CREATE TABLE labTipoEventoOS (
  idTipoEventoOS INTEGER PRIMARY KEY,
  nmEvento VARCHAR(100) NOT NULL,
  dsEvento VARCHAR(250),
  flRejeicao {BOOL} NOT NULL DEFAULT 0
);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (1, 'ABERTURA', 'OS aberta no primeiro passo do workflow', 0);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (3, 'AVANÇO DE ATIVIDADE', 'OS enviada ao passo seguinte', 0);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (4, 'RETORNO DE ATIVIDADE', 'OS devolvida ao passo anterior', 1);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (5, 'REJEIÇÃO', 'OS rejeitada no monitoramento', 1);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (6, 'FINALIZAÇÃO', 'OS finalizada', 0);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (7, 'ALTERAÇÃO', 'OS alterada no mesmo passo', 0);
INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento, dsEvento, flRejeicao) VALUES (8, 'OBSERVAÇÃO', 'Observação registrada', 0);

CREATE TABLE labEventoOS (
  idEventoOS {ID},
  idOS INTEGER NOT NULL REFERENCES labOS (idOS),
  idTipoEventoOS INTEGER NOT NULL REFERENCES labTipoEventoOS (idTipoEventoOS),
  dsEvento VARCHAR(500),
  idWorkFlowAtividadeO INTEGER REFERENCES labWorkflowAtividade (idWorkflowAtividade),
  idWorkFlowAtividadeD INTEGER REFERENCES labWorkflowAtividade (idWorkflowAtividade),
  idLoja INTEGER,
  idUsuario INTEGER,
  dtEvento {DATETIME} NOT NULL
);
CREATE INDEX ix_labEventoOS_os ON labEventoOS (idOS, idEventoOS);

-- The steps of each OS's workflow with its position: the previous and next
-- steps are the active steps of the same workflow right before and after the
-- current one by position, so an OS left on a step deactivated since still
-- knows where it goes.
CREATE VIEW vwWorkflowOS AS
  SELECT OS.idOS, OS.cdOS, OS.dtOS, W.idWorkflowAtividade, W.nmCentroAtividade AS dsCentro, W.nmAtividade,
         W.idAtividade, W.nnOrdem, W.idLoja,
         CASE WHEN CA.idWorkflow = W.idWorkflow AND W.nnOrdem =
                (SELECT MAX(P.nnOrdem) FROM vwWorkflow P WHERE P.idLoja = OS.idLoja AND P.nnOrdem < CA.nnOrdem)
              THEN 1 ELSE 0 END AS flAnterior,
         CASE WHEN W.idWorkflowAtividade = OS.idWorkflowAtividade THEN 1 ELSE 0 END AS flAtual,
         CASE WHEN CA.idWorkflow = W.idWorkflow AND W.nnOrdem =
                (SELECT MIN(S.nnOrdem) FROM vwWorkflow S WHERE S.idLoja = OS.idLoja AND S.nnOrdem > CA.nnOrdem)
              THEN 1 ELSE 0 END AS flSeguinte
  FROM labOS OS
  JOIN vwWorkflow W ON W.idLoja = OS.idLoja
  LEFT JOIN labWorkflowAtividade CA ON CA.idWorkflowAtividade = OS.idWorkflowAtividade;

-- An OS knows whether its sale was cancelled (financial status 3).
UPDATE labOS SET flVendaCancelada = 1 WHERE idVenda IN (SELECT idVenda FROM tbgVenda WHERE idStatusFinanceiro = 3);
-- [sqlite]
CREATE TRIGGER tg_labOS_vendaCancelada AFTER INSERT ON labOS
BEGIN
  UPDATE labOS SET flVendaCancelada =
    COALESCE((SELECT CASE WHEN V.idStatusFinanceiro = 3 THEN 1 ELSE 0 END FROM tbgVenda V WHERE V.idVenda = NEW.idVenda), 0)
  WHERE idOS = NEW.idOS;
END;
CREATE TRIGGER tg_tbgVenda_osCancelada AFTER UPDATE OF idStatusFinanceiro ON tbgVenda
BEGIN
  UPDATE labOS SET flVendaCancelada = CASE WHEN NEW.idStatusFinanceiro = 3 THEN 1 ELSE 0 END WHERE idVenda = NEW.idVenda;
END;
-- [postgres]
CREATE OR REPLACE FUNCTION trg_labOS_vendaCancelada() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.flVendaCancelada := COALESCE((SELECT CASE WHEN V.idStatusFinanceiro = 3 THEN 1 ELSE 0 END
                                    FROM tbgVenda V WHERE V.idVenda = NEW.idVenda), 0);
  RETURN NEW;
END
$$;
CREATE TRIGGER tg_labOS_vendaCancelada BEFORE INSERT ON labOS
  FOR EACH ROW EXECUTE FUNCTION trg_labOS_vendaCancelada();
CREATE OR REPLACE FUNCTION trg_tbgVenda_osCancelada() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.idStatusFinanceiro IS DISTINCT FROM OLD.idStatusFinanceiro THEN
    UPDATE labOS SET flVendaCancelada = CASE WHEN NEW.idStatusFinanceiro = 3 THEN 1 ELSE 0 END WHERE idVenda = NEW.idVenda;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER tg_tbgVenda_osCancelada AFTER UPDATE OF idStatusFinanceiro ON tbgVenda
  FOR EACH ROW EXECUTE FUNCTION trg_tbgVenda_osCancelada();
-- [end]

-- Warranty request statuses the program relies on.
INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (1, 'NOVA');
INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (7, 'DEVOLVIDA PARA A LOJA');
INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (8, 'FINALIZADA');
INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (9, 'DESATIVADA');
