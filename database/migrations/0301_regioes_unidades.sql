-- Regions group the shops; service points (units) sell on behalf of a head shop.

CREATE TABLE tbgRegiao (
  idRegiao {ID},
  nmRegiao VARCHAR(100) NOT NULL
);

-- Every shop belongs to one region.
ALTER TABLE tbgLoja ADD COLUMN idRegiao INTEGER REFERENCES tbgRegiao (idRegiao);

-- Branches of the client firm, kept in the corporate database.
CREATE TABLE IF NOT EXISTS dbCorporativo.tbgFilial (
  idFilial {ID},
  nmFilial VARCHAR(100) NOT NULL,
  flDesativada {BOOL} NOT NULL DEFAULT 0
);

-- cdUnidade is the code users see; it comes from its own sequence and never
-- changes. idFilial points into the corporate database, so it carries no
-- foreign key.
CREATE SEQUENCE SQ_cdUnidade START WITH 1;
CREATE TABLE tbgUnidade (
  idUnidade {ID},
  cdUnidade INTEGER NOT NULL,
  nmUnidade VARCHAR(100) NOT NULL,
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idFilial INTEGER
);
CREATE UNIQUE INDEX ux_tbgUnidade_codigo ON tbgUnidade (cdUnidade);
CREATE INDEX ix_tbgUnidade_loja ON tbgUnidade (idLoja);
