-- Monthly sales goals. A competence ("mm/yyyy", one row per month) carries
-- the percentage of each goal level; each store has, per competence, its goal
-- amount in reais for each level. A new competence takes the percentages of
-- the latest one before it (these defaults only for the very first).
CREATE TABLE comMetaCompetencia (
  idCompetencia {ID},
  cdCompetencia VARCHAR(7) NOT NULL,
  prMetaStandart NUMERIC(9,2) NOT NULL DEFAULT 0,
  prMetaPremium NUMERIC(9,2) NOT NULL DEFAULT 10,
  prMetaMaster NUMERIC(9,2) NOT NULL DEFAULT 20
);
-- Two workstations generating the same month: the second is refused here.
CREATE UNIQUE INDEX ux_comMetaCompetencia_cd ON comMetaCompetencia (cdCompetencia);

CREATE TABLE comMetaCompetenciaLoja (
  idRegistro {ID},
  idCompetencia INTEGER NOT NULL REFERENCES comMetaCompetencia (idCompetencia),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  vlMetaStandart NUMERIC(19,2) NOT NULL DEFAULT 0 CHECK (vlMetaStandart >= 0),
  vlMetaPremium NUMERIC(19,2) NOT NULL DEFAULT 0 CHECK (vlMetaPremium >= 0),
  vlMetaMaster NUMERIC(19,2) NOT NULL DEFAULT 0 CHECK (vlMetaMaster >= 0)
);
CREATE UNIQUE INDEX ux_comMetaCompetenciaLoja ON comMetaCompetenciaLoja (idCompetencia, idLoja);
