-- Functions every query may use, the schemas of the other databases the
-- program reads, and the access history.

-- [postgres]
CREATE EXTENSION IF NOT EXISTS unaccent;
CREATE OR REPLACE FUNCTION fold(t TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT lower(public.unaccent('public.unaccent'::regdictionary, t))
$$;
CREATE OR REPLACE FUNCTION ivelo_now() RETURNS TIMESTAMP LANGUAGE sql VOLATILE AS $$
  SELECT COALESCE(CAST(NULLIF(current_setting('ivelo.clock', true), '') AS TIMESTAMP),
                  CAST(date_trunc('second', clock_timestamp()) AS TIMESTAMP))
$$;
CREATE SCHEMA IF NOT EXISTS dbCorporativo;
CREATE SCHEMA IF NOT EXISTS dbFolha;
CREATE SCHEMA IF NOT EXISTS dbTUVOR;
-- [end]

CREATE TABLE segHistoricoAcesso (
  idHistoricoAcesso {ID},
  idUsuario INTEGER NOT NULL,
  idLoja INTEGER,
  dtInicioAcesso {DATETIME} NOT NULL,
  dtFimAcesso {DATETIME}
);
CREATE INDEX ix_segHistoricoAcesso_usuario ON segHistoricoAcesso (idUsuario, dtInicioAcesso);

-- Financial status of sales and duplicatas: 1 active, 2 agreement made,
-- 3 cancelled, 4 deactivated.
CREATE TABLE finStatusFinanceiro (
  idStatusFinanceiro INTEGER PRIMARY KEY,
  nmStatusFinanceiro VARCHAR(50) NOT NULL
);
INSERT INTO finStatusFinanceiro (idStatusFinanceiro, nmStatusFinanceiro) VALUES (1, 'ATIVO');
INSERT INTO finStatusFinanceiro (idStatusFinanceiro, nmStatusFinanceiro) VALUES (2, 'ACORDO');
INSERT INTO finStatusFinanceiro (idStatusFinanceiro, nmStatusFinanceiro) VALUES (3, 'CANCELADO');
INSERT INTO finStatusFinanceiro (idStatusFinanceiro, nmStatusFinanceiro) VALUES (4, 'DESATIVADO');

-- Sales and duplicatas start here with what the status change needs; their
-- subsystems add the rest of their columns.
CREATE TABLE tbgVenda (
  idVenda {ID},
  idStatusFinanceiro INTEGER NOT NULL DEFAULT 1 REFERENCES finStatusFinanceiro (idStatusFinanceiro)
);
CREATE TABLE finDuplicata (
  idDuplicata {ID},
  idStatusFinanceiro INTEGER NOT NULL DEFAULT 1 REFERENCES finStatusFinanceiro (idStatusFinanceiro)
);

-- Who changed a financial status, when, from what to what.
CREATE TABLE finHistoricoStatusFinanceiro (
  idHistoricoStatusFinanceiro {ID},
  idVenda INTEGER,
  idDuplicata INTEGER,
  idStatusAnterior INTEGER,
  idStatusNovo INTEGER NOT NULL,
  nmLoginConectado VARCHAR(20),
  dtAlteracao {DATETIME} NOT NULL
);
