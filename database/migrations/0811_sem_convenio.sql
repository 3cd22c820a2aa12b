-- The partner agreement that stands for "no agreement" is a lookup row of
-- fixed meaning: a new sale starts on it and a duplicata files "none" under
-- it, so every database holds it, demo data or not.
INSERT INTO tbgConvenio (idConvenio, nmConvenio)
  SELECT 42, 'SEM CONVÊNIO' WHERE NOT EXISTS (SELECT 1 FROM tbgConvenio WHERE idConvenio = 42);
