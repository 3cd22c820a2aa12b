-- A supplier note's unit values are kept as the note gives them, with up to
-- ten decimals: the unit value of a movement line, and the gross and cost
-- unit values of a note item's tax row. Totals are made from them once, to
-- the cent, where they are needed.
--
-- SQLite keeps any precision in a NUMERIC column, so only PostgreSQL changes.
-- PostgreSQL refuses to change the type of a column that views read, so the
-- views built on these tables (and those built on them) are taken down and
-- put back with the definitions they had.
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
       WHERE d.refobjid IN ('estmovimentoproduto'::regclass, 'tbgtributacaoproduto'::regclass)
         AND r.ev_class NOT IN ('estmovimentoproduto'::regclass, 'tbgtributacaoproduto'::regclass)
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
  ALTER TABLE estMovimentoProduto ALTER COLUMN vlProduto TYPE NUMERIC(21,10);
  ALTER TABLE tbgTributacaoProduto ALTER COLUMN vlBruto TYPE NUMERIC(21,10);
  ALTER TABLE tbgTributacaoProduto ALTER COLUMN vlCustoNota TYPE NUMERIC(21,10);
  FOR i IN 1 .. COALESCE(array_length(definicoes, 1), 0) LOOP
    EXECUTE definicoes[i];
  END LOOP;
END
$$;
-- [end]
