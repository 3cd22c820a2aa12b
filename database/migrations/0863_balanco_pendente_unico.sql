-- A shop has at most one pending count: two would each set the stock from
-- their own scans.
--
-- A database may already hold several pending counts of one shop, and the
-- index cannot be created over them. The count started last (the latest
-- dtInicio, then the highest key) stays pending: it is the one the shop is
-- working on. Every other pending count of that shop is closed as it stands,
-- without an adjustment movement and without an end date, so no stock
-- changes; its scanned lines stay, and its closing note names the count that
-- stayed open (any note it already had is kept after it).
UPDATE estBalanco
   SET flPendente = 0,
       dsObservacaoFinalizado = SUBSTR('Encerrada sem ajuste de estoque na atualização do sistema: a loja tinha outra contagem pendente, a ' ||
           CAST((SELECT MAX(N.cdBalanco) FROM estBalanco N
                  WHERE N.idLoja = estBalanco.idLoja AND N.flPendente = 1
                    AND NOT EXISTS (SELECT 1 FROM estBalanco M
                                    WHERE M.idLoja = N.idLoja AND M.flPendente = 1
                                      AND (M.dtInicio > N.dtInicio OR (M.dtInicio = N.dtInicio AND M.idBalanco > N.idBalanco))))
                AS VARCHAR(20)) ||
           ', que continua aberta.' || COALESCE(' | ' || dsObservacaoFinalizado, ''), 1, 500)
 WHERE flPendente = 1
   AND EXISTS (SELECT 1 FROM estBalanco O
               WHERE O.idLoja = estBalanco.idLoja AND O.flPendente = 1
                 AND (O.dtInicio > estBalanco.dtInicio OR (O.dtInicio = estBalanco.dtInicio AND O.idBalanco > estBalanco.idBalanco)));

CREATE UNIQUE INDEX IF NOT EXISTS ux_estBalanco_pendente ON estBalanco (idLoja) WHERE flPendente = 1;
