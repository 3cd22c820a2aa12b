-- The laboratory of a fresh install, enough for the head office to send its
-- first lens order and deliver it: three lens-type pictures, a production
-- activity, one responsibility centre holding it with the activities of fixed
-- role (4 store check, 5 waiting for pick-up, 13 agency) and every laboratory
-- operation, and the head office's workflow: production, check in the store,
-- pick-up. The administrator made after this data joins the centre.
INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('VISÃO SIMPLES', {ARQUIVO:lentes/visao_simples.png});
INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('BIFOCAL', {ARQUIVO:lentes/bifocal.png});
INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('MULTIFOCAL', {ARQUIVO:lentes/multifocal.png});

INSERT INTO labAtividade (nmAtividade, dsAtividade, nnDias)
  VALUES ('MONTAGEM NO LABORATÓRIO', 'Surfaçagem, tratamento e montagem das lentes na armação', 5);

INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade, dsCentroResponsabilidade)
  VALUES ('CENTRO PADRÃO', 'Laboratório e lojas: produção, conferência e entrega');
UPDATE labCentroResponsabilidade SET cdCentroResponsabilidade = idCentroResponsabilidade
  WHERE cdCentroResponsabilidade IS NULL;

INSERT INTO labAtividadeCentro (idAtividade, idCentroResponsabilidade)
  SELECT A.idAtividade, C.idCentroResponsabilidade FROM labAtividade A, labCentroResponsabilidade C
  WHERE C.nmCentroResponsabilidade = 'CENTRO PADRÃO'
    AND (A.idAtividade IN (4, 5, 13) OR A.nmAtividade = 'MONTAGEM NO LABORATÓRIO');
INSERT INTO labOperacaoCentro (idCentroResponsabilidade, idOperacao)
  SELECT C.idCentroResponsabilidade, O.idOperacao FROM labCentroResponsabilidade C, labOperacao O
  WHERE C.nmCentroResponsabilidade = 'CENTRO PADRÃO';

INSERT INTO labWorkflow (dsWorkflow, dtRegistro) VALUES ('WORKFLOW PADRÃO', ivelo_now());
INSERT INTO labWorkflowAtividade (idWorkflow, nnOrdem, idAtividadeCentro, flEmiteCFe, flDesativada)
  SELECT W.idWorkflow,
         CASE WHEN AC.idAtividade = 4 THEN 2 WHEN AC.idAtividade = 5 THEN 3 ELSE 1 END,
         AC.idAtividadeCentro, 0, 0
  FROM labWorkflow W, labAtividadeCentro AC
  JOIN labAtividade A ON A.idAtividade = AC.idAtividade
  JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = AC.idCentroResponsabilidade
  WHERE W.dsWorkflow = 'WORKFLOW PADRÃO' AND C.nmCentroResponsabilidade = 'CENTRO PADRÃO'
    AND (AC.idAtividade IN (4, 5) OR A.nmAtividade = 'MONTAGEM NO LABORATÓRIO');
INSERT INTO labWorkflowLojas (idWorkflow, idLoja)
  SELECT MAX(W.idWorkflow), MAX(L.idLoja) FROM labWorkflow W, tbgLoja L
  WHERE W.dsWorkflow = 'WORKFLOW PADRÃO' AND L.cdLoja = 1;
