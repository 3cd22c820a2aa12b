-- The payroll database's employees with an active career, as the employee
-- look-up reads them (dbFolha.vwCarreiraAtiva). Only what the view needs is
-- kept here: employees, their careers and the job levels with the title shown.
-- The tables live in the dbFolha schema (PostgreSQL) or attached file
-- (SQLite); SQLite resolves the names inside a view of an attached database
-- within that database, PostgreSQL needs the prefix, so the view is written
-- once per engine.

CREATE TABLE dbFolha.tbgFuncionario (
  idFuncionario {ID},
  nmFuncionario VARCHAR(200) NOT NULL,
  cpf VARCHAR(11),
  idUsuario INTEGER
);

CREATE TABLE dbFolha.tbgCargoNivel (
  idCargoNivel {ID},
  nmUsual VARCHAR(100) NOT NULL
);

-- A career is active while it has no end date.
CREATE TABLE dbFolha.tbgCarreira (
  idCarreira {ID},
  idFuncionario INTEGER NOT NULL,
  idCargoNivel INTEGER NOT NULL,
  dtInicio {DATETIME},
  dtFim {DATETIME}
);

-- [postgres]
CREATE VIEW dbFolha.vwCarreiraAtiva AS
  SELECT F.idFuncionario, F.idUsuario, F.nmFuncionario, C.idCarreira, N.nmUsual, C.idCargoNivel, F.cpf
  FROM dbFolha.tbgCarreira C
  INNER JOIN dbFolha.tbgFuncionario F ON F.idFuncionario = C.idFuncionario
  INNER JOIN dbFolha.tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE C.dtFim IS NULL;
-- [end]
-- [sqlite]
CREATE VIEW dbFolha.vwCarreiraAtiva AS
  SELECT F.idFuncionario, F.idUsuario, F.nmFuncionario, C.idCarreira, N.nmUsual, C.idCargoNivel, F.cpf
  FROM tbgCarreira C
  INNER JOIN tbgFuncionario F ON F.idFuncionario = C.idFuncionario
  INNER JOIN tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE C.dtFim IS NULL;
-- [end]
