-- [postgres]
-- A CEP is printed "99999-999" from its 8 digits; anything else as stored
-- (SQLite has the same function from the program).
CREATE OR REPLACE FUNCTION formatarCEP(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c ~ '^[0-9]{8}$' THEN substr(c, 1, 5) || '-' || substr(c, 6, 3) ELSE c END
$$;
-- [end]
