-- Every step a workflow ever had, deactivated ones included, as the history of
-- an OS names the steps its events went from and to.
CREATE VIEW vwAtividadeCentro AS
  SELECT WA.idWorkflowAtividade, WA.idWorkflow, WA.nnOrdem, WA.flDesativada, A.idAtividade, A.nmAtividade,
         C.idCentroResponsabilidade, C.nmCentroResponsabilidade || ' - ' || A.nmAtividade AS nmCentroAtividade
  FROM labWorkflowAtividade WA
  JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro
  JOIN labAtividade A ON A.idAtividade = AC.idAtividade
  JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = AC.idCentroResponsabilidade;
