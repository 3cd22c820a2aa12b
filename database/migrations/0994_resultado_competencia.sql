-- How the sales and duplicatas of a month ("mm/yyyy") stand in the
-- delinquency bands, one row per document, as the competence report reads
-- it. Nothing keeps it up to date by itself: the report's loader computes a
-- competence from the ledger (counts of open, paid and overdue instalments
-- and the band they put the document in) whenever it is run, replacing that
-- competence's rows. flVenda tells a sale (1) from a duplicata (0).
CREATE TABLE dwResultadoCompetencia (
  cdCompetencia VARCHAR(7) NOT NULL,
  flVenda {BOOL} NOT NULL,
  id INTEGER NOT NULL,
  idRegiao INTEGER,
  idLoja INTEGER,
  nmLoja VARCHAR(100),
  idUnidade INTEGER,
  nmUnidade VARCHAR(100),
  idStatusAdimplencia INTEGER,
  nmStatusAdimplencia VARCHAR(50),
  cdCor VARCHAR(15),
  nnOrdem INTEGER,
  qtAbertas INTEGER NOT NULL,
  qtPagas INTEGER NOT NULL,
  qtVencidas INTEGER NOT NULL,
  qtTotalFaturas INTEGER NOT NULL,
  vlFaturasVencidas {MONEY} NOT NULL,
  vlTotal {MONEY} NOT NULL,
  dtCalculo {DATETIME},
  PRIMARY KEY (cdCompetencia, flVenda, id)
);
