-- IT support tickets in the corporate database: the corporate users who open
-- them, the state names, the subject under which this system's tickets are
-- filed, the tickets and their history.
--
-- The tables live in the dbCorporativo schema (PostgreSQL) or attached file
-- (SQLite). SQLite resolves the names inside a view, a foreign key or an index
-- of an attached database within that database and refuses a schema prefix in
-- a foreign key, while PostgreSQL needs the prefix: those statements are
-- written once per engine.

CREATE TABLE dbCorporativo.TbgPessoa (
  idPessoa {ID},
  nmPessoa VARCHAR(100) NOT NULL
);

CREATE TABLE dbCorporativo.SegUsuario (
  idPessoa INTEGER PRIMARY KEY,
  nmLogin VARCHAR(100) NOT NULL,
  dtInativo {DATETIME}
);

CREATE TABLE dbCorporativo.proStatusSolicitacao (
  idStatusSolicitacao INTEGER PRIMARY KEY,
  nmStatusSolicitacao VARCHAR(50) NOT NULL
);
INSERT INTO dbCorporativo.proStatusSolicitacao (idStatusSolicitacao, nmStatusSolicitacao) VALUES (1, 'NOVO');
INSERT INTO dbCorporativo.proStatusSolicitacao (idStatusSolicitacao, nmStatusSolicitacao) VALUES (2, 'EM ATENDIMENTO');
INSERT INTO dbCorporativo.proStatusSolicitacao (idStatusSolicitacao, nmStatusSolicitacao) VALUES (3, 'REJEITADO');
INSERT INTO dbCorporativo.proStatusSolicitacao (idStatusSolicitacao, nmStatusSolicitacao) VALUES (4, 'ENTREGUE');

CREATE TABLE dbCorporativo.proStatusProducao (
  idStatusProducao INTEGER PRIMARY KEY,
  nmStatusProducao VARCHAR(50) NOT NULL
);
INSERT INTO dbCorporativo.proStatusProducao (idStatusProducao, nmStatusProducao) VALUES (1, 'AGUARDANDO ATENDIMENTO');
INSERT INTO dbCorporativo.proStatusProducao (idStatusProducao, nmStatusProducao) VALUES (5, 'APROVADO PELO SOLICITANTE');
INSERT INTO dbCorporativo.proStatusProducao (idStatusProducao, nmStatusProducao) VALUES (6, 'CONCLUÍDO');
INSERT INTO dbCorporativo.proStatusProducao (idStatusProducao, nmStatusProducao) VALUES (11, 'FINALIZADO');

CREATE TABLE dbCorporativo.ProDestino (
  idDestino INTEGER PRIMARY KEY,
  nmDestino VARCHAR(100) NOT NULL
);
INSERT INTO dbCorporativo.ProDestino (idDestino, nmDestino) VALUES (1, 'KOV - CENTRO ADMINISTRATIVO');

CREATE TABLE dbCorporativo.ProAssuntoDestino (
  idAssunto INTEGER PRIMARY KEY,
  idDestino INTEGER NOT NULL,
  dsAssunto VARCHAR(100) NOT NULL
);
-- The subject under which every ticket of this system is filed.
INSERT INTO dbCorporativo.ProAssuntoDestino (idAssunto, idDestino, dsAssunto) VALUES (136, 1, 'ÓTICAS ZORVI - VOQA');

CREATE TABLE dbCorporativo.proEquipamento (
  idEquipamento {ID},
  nnTombamentoKOV VARCHAR(30)
);

CREATE TABLE dbCorporativo.ProProtocolo (
  idProtocolo {ID},
  nnProtocolo INTEGER,
  dtProtocolo {DATETIME} NOT NULL,
  dsTitulo VARCHAR(50) NOT NULL,
  dsEmail VARCHAR(50),
  dsTelefone VARCHAR(30),
  dsSolicitacao {TEXT},
  idSolicitante INTEGER NOT NULL,
  idFilial INTEGER,
  idAssunto INTEGER NOT NULL,
  idStatusSolicitacao INTEGER NOT NULL,
  idStatusProducao INTEGER NOT NULL,
  dtPrevisao {DATETIME},
  dtconclusao {DATETIME},
  nmResponsavel VARCHAR(100),
  flRejeicaoLida {BOOL} NOT NULL DEFAULT 0
);

CREATE TABLE dbCorporativo.ProHistorico (
  idHistorico {ID},
  idProtocolo INTEGER NOT NULL,
  dtHistorico {DATETIME} NOT NULL,
  dsHistorico {TEXT} NOT NULL,
  idUsuario INTEGER NOT NULL,
  idEquipamento INTEGER
);

-- [postgres]
ALTER TABLE dbCorporativo.SegUsuario ADD FOREIGN KEY (idPessoa) REFERENCES dbCorporativo.TbgPessoa (idPessoa);
ALTER TABLE dbCorporativo.ProAssuntoDestino ADD FOREIGN KEY (idDestino) REFERENCES dbCorporativo.ProDestino (idDestino);
ALTER TABLE dbCorporativo.ProProtocolo ADD FOREIGN KEY (idSolicitante) REFERENCES dbCorporativo.SegUsuario (idPessoa);
ALTER TABLE dbCorporativo.ProProtocolo ADD FOREIGN KEY (idAssunto) REFERENCES dbCorporativo.ProAssuntoDestino (idAssunto);
ALTER TABLE dbCorporativo.ProProtocolo ADD FOREIGN KEY (idStatusSolicitacao) REFERENCES dbCorporativo.proStatusSolicitacao (idStatusSolicitacao);
ALTER TABLE dbCorporativo.ProProtocolo ADD FOREIGN KEY (idStatusProducao) REFERENCES dbCorporativo.proStatusProducao (idStatusProducao);
ALTER TABLE dbCorporativo.ProHistorico ADD FOREIGN KEY (idProtocolo) REFERENCES dbCorporativo.ProProtocolo (idProtocolo);
ALTER TABLE dbCorporativo.ProHistorico ADD FOREIGN KEY (idUsuario) REFERENCES dbCorporativo.SegUsuario (idPessoa);
ALTER TABLE dbCorporativo.ProHistorico ADD FOREIGN KEY (idEquipamento) REFERENCES dbCorporativo.proEquipamento (idEquipamento);
CREATE INDEX ix_ProProtocolo_solicitante ON dbCorporativo.ProProtocolo (idSolicitante, idStatusSolicitacao);
CREATE INDEX ix_ProHistorico_protocolo ON dbCorporativo.ProHistorico (idProtocolo, dtHistorico);
CREATE VIEW dbCorporativo.vwUsuario AS
  SELECT U.idPessoa AS idUsuario, P.nmPessoa AS nmUsuario, U.nmLogin, U.dtInativo
  FROM dbCorporativo.SegUsuario U JOIN dbCorporativo.TbgPessoa P ON P.idPessoa = U.idPessoa;
-- [end]
-- [sqlite]
CREATE INDEX dbCorporativo.ix_ProProtocolo_solicitante ON ProProtocolo (idSolicitante, idStatusSolicitacao);
CREATE INDEX dbCorporativo.ix_ProHistorico_protocolo ON ProHistorico (idProtocolo, dtHistorico);
CREATE VIEW dbCorporativo.vwUsuario AS
  SELECT U.idPessoa AS idUsuario, P.nmPessoa AS nmUsuario, U.nmLogin, U.dtInativo
  FROM SegUsuario U JOIN TbgPessoa P ON P.idPessoa = U.idPessoa;
-- [end]
