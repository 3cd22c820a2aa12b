-- The appointment agenda: the service days of a selling unit and the
-- customers booked on them by the partner's representatives.

-- Regionals of the client firm and the regional of each branch, kept in the
-- corporate database.
CREATE TABLE dbCorporativo.tbgRegional (
  idRegional {ID},
  nmRegional VARCHAR(100) NOT NULL
);
ALTER TABLE dbCorporativo.tbgFilial ADD COLUMN idRegional INTEGER;

-- The payroll database's employees as the agenda reads them, and each
-- employee's latest career with its job title (active or not). SQLite
-- resolves names inside a view of an attached database within that
-- database, PostgreSQL needs the prefix, so each view is written per engine.
-- [postgres]
CREATE VIEW dbFolha.folFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, F.cpf, F.idUsuario FROM dbFolha.tbgFuncionario F;
CREATE VIEW dbFolha.vwUltimaCarreiraFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, N.nmUsual AS Cargo, C.idCarreira
  FROM dbFolha.tbgFuncionario F
  INNER JOIN dbFolha.tbgCarreira C ON C.idFuncionario = F.idFuncionario
  INNER JOIN dbFolha.tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE NOT EXISTS (SELECT 1 FROM dbFolha.tbgCarreira X
                    WHERE X.idFuncionario = C.idFuncionario
                      AND (COALESCE(X.dtInicio, '1900-01-01') > COALESCE(C.dtInicio, '1900-01-01')
                           OR (COALESCE(X.dtInicio, '1900-01-01') = COALESCE(C.dtInicio, '1900-01-01') AND X.idCarreira > C.idCarreira)));
-- [end]
-- [sqlite]
CREATE VIEW dbFolha.folFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, F.cpf, F.idUsuario FROM tbgFuncionario F;
CREATE VIEW dbFolha.vwUltimaCarreiraFuncionario AS
  SELECT F.idFuncionario, F.nmFuncionario, N.nmUsual AS Cargo, C.idCarreira
  FROM tbgFuncionario F
  INNER JOIN tbgCarreira C ON C.idFuncionario = F.idFuncionario
  INNER JOIN tbgCargoNivel N ON N.idCargoNivel = C.idCargoNivel
  WHERE NOT EXISTS (SELECT 1 FROM tbgCarreira X
                    WHERE X.idFuncionario = C.idFuncionario
                      AND (COALESCE(X.dtInicio, '1900-01-01') > COALESCE(C.dtInicio, '1900-01-01')
                           OR (COALESCE(X.dtInicio, '1900-01-01') = COALESCE(C.dtInicio, '1900-01-01') AND X.idCarreira > C.idCarreira)));
-- [end]

-- A service day of one unit. cdCompetencia ("MM/yyyy") is written by the
-- procedures from the day's date. A cancelled day stays cancelled.
CREATE TABLE tbgAgendaAtendimento (
  idAgendaAtendimento {ID},
  dtAgendamento {DATETIME} NOT NULL,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idUnidade INTEGER NOT NULL REFERENCES tbgUnidade (idUnidade),
  vlMeta {MONEY},
  dsObservacao VARCHAR(250),
  flCancelado {BOOL} NOT NULL DEFAULT 0,
  cdCompetencia VARCHAR(7) NOT NULL,
  idUsuario INTEGER
);
CREATE INDEX ix_tbgAgendaAtendimento_competencia ON tbgAgendaAtendimento (cdCompetencia, idLoja);
CREATE INDEX ix_tbgAgendaAtendimento_unidade ON tbgAgendaAtendimento (idUnidade, dtAgendamento);

-- A customer booked on a service day, as typed at the booking; the sale
-- generated from it closes it for change.
CREATE TABLE comAgendamento (
  idAgendamento {ID},
  idAgenda INTEGER NOT NULL REFERENCES tbgAgendaAtendimento (idAgendaAtendimento),
  dtRegistro {DATETIME} NOT NULL,
  idUsuario INTEGER,
  idRepresentanteZorvi INTEGER,
  cdContratoZorvi INTEGER,
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  nmPessoa VARCHAR(200),
  cdRG VARCHAR(20),
  cdCPF VARCHAR(20),
  dtNascimento {DATETIME},
  flMasculino {BOOL},
  dsApelido VARCHAR(30),
  cdTelefoneC1 VARCHAR(16),
  cdTelefoneC2 VARCHAR(16),
  cdTelefoneFixo VARCHAR(14),
  dsEmail VARCHAR(100),
  nmFavorecido VARCHAR(200),
  idLogradouro INTEGER REFERENCES tbgLogradouro (idLogradouro),
  nnEndereco VARCHAR(10),
  dsComplemento VARCHAR(200)
);
CREATE INDEX ix_comAgendamento_agenda ON comAgendamento (idAgenda, dtRegistro);
CREATE INDEX ix_comAgendamento_venda ON comAgendamento (idVenda);

-- The agenda's buttons.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000122, 'Agenda - Nova Data' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000122);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000123, 'Agenda - Excluir Data' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000123);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000124, 'Agenda - Cancelar Data' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000124);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000137, 'Agenda - Excluir Atendimento' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000137);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000138, 'Agenda - Gerar Venda' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000138);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000244, 'Agenda - Alterar Data' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000244);
