-- A person's name holds 200 characters, and a person's document is shown
-- formatted whether it is a CPF or a CNPJ.
--
-- SQLite keeps text of any length whatever the declared size, so only
-- PostgreSQL changes. PostgreSQL refuses to change the type of a column that
-- views read, so the views built on tbgPessoa (and those built on them) are
-- taken down and put back with the definitions they had.
-- [postgres]
DO $$
DECLARE
  v RECORD;
  nomes TEXT[] := '{}';
  definicoes TEXT[] := '{}';
  i INTEGER;
BEGIN
  FOR v IN
    WITH RECURSIVE dependente(oid, nivel) AS (
      SELECT r.ev_class, 1
        FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
       WHERE d.refobjid = 'tbgpessoa'::regclass AND r.ev_class <> 'tbgpessoa'::regclass
      UNION
      SELECT r.ev_class, dep.nivel + 1
        FROM dependente dep JOIN pg_depend d ON d.refobjid = dep.oid JOIN pg_rewrite r ON r.oid = d.objid
       WHERE r.ev_class <> dep.oid
    )
    SELECT c.oid, n.nspname, c.relname, MAX(dep.nivel) AS nivel
      FROM dependente dep JOIN pg_class c ON c.oid = dep.oid JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE c.relkind = 'v'
     GROUP BY c.oid, n.nspname, c.relname
     ORDER BY MAX(dep.nivel), c.relname
  LOOP
    nomes := nomes || format('%I.%I', v.nspname, v.relname);
    definicoes := definicoes || format('CREATE VIEW %I.%I AS %s', v.nspname, v.relname, pg_get_viewdef(v.oid));
  END LOOP;
  FOR i IN REVERSE COALESCE(array_length(nomes, 1), 0) .. 1 LOOP
    EXECUTE 'DROP VIEW ' || nomes[i];
  END LOOP;
  ALTER TABLE tbgPessoa ALTER COLUMN nmPessoa TYPE VARCHAR(200);
  FOR i IN 1 .. COALESCE(array_length(definicoes, 1), 0) LOOP
    EXECUTE definicoes[i];
  END LOOP;
END
$$;

-- 11 digits are a CPF, 14 digits a CNPJ; anything else is shown as stored.
CREATE OR REPLACE FUNCTION formatarCPF(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c ~ '^[0-9]{11}$' THEN substr(c, 1, 3) || '.' || substr(c, 4, 3) || '.' || substr(c, 7, 3) || '-' ||
                                          substr(c, 10, 2)
              WHEN c ~ '^[0-9]{14}$' THEN substr(c, 1, 2) || '.' || substr(c, 3, 3) || '.' || substr(c, 6, 3) || '/' ||
                                          substr(c, 9, 4) || '-' || substr(c, 13, 2)
              ELSE c END
$$;
-- [end]
