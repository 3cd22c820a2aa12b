-- The head office's attendance place: the unit whose service days the
-- appointment agenda plans and whose sales the reports group by unit.
INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja)
  SELECT nextval('SQ_cdUnidade'), 'POSTO MATRIZ', MAX(idLoja) FROM tbgLoja WHERE cdLoja = 1;
