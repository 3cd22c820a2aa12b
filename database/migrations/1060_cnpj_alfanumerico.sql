-- A CNPJ may carry upper-case letters in its registration part (CNPJs given
-- since July 2026): a person's document of twelve digits or letters and two
-- digits is shown formatted as a CNPJ, as the numeric ones are.
-- [postgres]
CREATE OR REPLACE FUNCTION formatarCPF(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c ~ '^[0-9]{11}$' THEN substr(c, 1, 3) || '.' || substr(c, 4, 3) || '.' || substr(c, 7, 3) || '-' ||
                                          substr(c, 10, 2)
              WHEN c ~ '^[0-9A-Z]{12}[0-9]{2}$' THEN substr(c, 1, 2) || '.' || substr(c, 3, 3) || '.' || substr(c, 6, 3) || '/' ||
                                          substr(c, 9, 4) || '-' || substr(c, 13, 2)
              ELSE c END
$$;
-- [end]
