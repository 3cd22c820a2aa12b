-- Whether a job level of the payroll database is a sales one (its holders
-- sell for the client brand) or an administrative one, and the latest
-- career of each employee (the one started last; the later row on the same
-- day), as the client-brand sales report reads them.
ALTER TABLE dbFolha.tbgCargoNivel ADD COLUMN flVenda {BOOL} NOT NULL DEFAULT 0;

-- Other forms read this view too (the appointment agenda its job title, as
-- Cargo): whichever migration defined it first, it is defined here once
-- more with every column they read.
DROP VIEW IF EXISTS dbFolha.vwUltimaCarreiraFuncionario;

-- [postgres]
CREATE VIEW dbFolha.vwUltimaCarreiraFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, F.idUsuario, C.idCarreira, C.idCargoNivel, N.nmUsual, N.nmUsual AS Cargo, N.flVenda,
         C.dtInicio, C.dtFim
  FROM dbFolha.tbgCarreira C
  INNER JOIN dbFolha.tbgFuncionario F ON F.idFuncionario = C.idFuncionario
  INNER JOIN dbFolha.tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE NOT EXISTS (SELECT 1 FROM dbFolha.tbgCarreira X
                    WHERE X.idFuncionario = C.idFuncionario
                      AND (COALESCE(X.dtInicio, '1900-01-01') > COALESCE(C.dtInicio, '1900-01-01')
                           OR (COALESCE(X.dtInicio, '1900-01-01') = COALESCE(C.dtInicio, '1900-01-01')
                               AND X.idCarreira > C.idCarreira)));
-- [end]
-- [sqlite]
CREATE VIEW dbFolha.vwUltimaCarreiraFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, F.idUsuario, C.idCarreira, C.idCargoNivel, N.nmUsual, N.nmUsual AS Cargo, N.flVenda,
         C.dtInicio, C.dtFim
  FROM tbgCarreira C
  INNER JOIN tbgFuncionario F ON F.idFuncionario = C.idFuncionario
  INNER JOIN tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE NOT EXISTS (SELECT 1 FROM tbgCarreira X
                    WHERE X.idFuncionario = C.idFuncionario
                      AND (COALESCE(X.dtInicio, '1900-01-01') > COALESCE(C.dtInicio, '1900-01-01')
                           OR (COALESCE(X.dtInicio, '1900-01-01') = COALESCE(C.dtInicio, '1900-01-01')
                               AND X.idCarreira > C.idCarreira)));
-- [end]
