#include "PreservaObjetos.h"

namespace database {

namespace {

// Relations of every schema but the server's own, with their owner, grants
// and comment, and the comments of their columns. The tables live as long as
// the migration's transaction.
const QString sqlLembraObjetos =
        QStringLiteral("CREATE TEMP TABLE ivelo_objetos_lembrados ON COMMIT DROP AS "
                       "SELECT c.oid AS oid, n.nspname AS esquema, c.relname AS nome, "
                       "pg_get_userbyid(c.relowner) AS dono, c.relacl AS acl, "
                       "obj_description(c.oid, 'pg_class') AS comentario "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f') "
                       "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                       "AND n.nspname NOT LIKE 'pg\\_%'");
const QString sqlLembraColunas = QStringLiteral(
        "CREATE TEMP TABLE ivelo_colunas_lembradas ON COMMIT DROP AS "
        "SELECT o.oid AS oid, a.attname AS coluna, col_description(o.oid, a.attnum) AS comentario "
        "FROM ivelo_objetos_lembrados o JOIN pg_attribute a ON a.attrelid = o.oid "
        "WHERE a.attnum > 0 AND NOT a.attisdropped AND col_description(o.oid, a.attnum) IS NOT "
        "NULL");

// An object remembered that is gone, whose name now belongs to another object
// (the same one dropped and created again, or a copy renamed into its
// place), gives that one what it carried; one that was only renamed keeps
// its own. Grants go first,
// made by the user running the upgrade, who owns the new object; changing
// the owner afterwards hands them over to the owner as their grantor.
const QString sqlDevolveObjetos = QStringLiteral(R"SQL(
DO $ivelo$
DECLARE
  o RECORD;
  g RECORD;
  k RECORD;
  novo OID;
  tipo "char";
  dono_atual NAME;
  alvo TEXT;
  palavra TEXT;
BEGIN
  FOR o IN SELECT * FROM pg_temp.ivelo_objetos_lembrados ORDER BY esquema, nome LOOP
    novo := NULL;
    SELECT c.oid, c.relkind, pg_get_userbyid(c.relowner) INTO novo, tipo, dono_atual
      FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = o.esquema AND c.relname = o.nome AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f');
    CONTINUE WHEN novo IS NULL OR EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = o.oid);
    alvo := format('%I.%I', o.esquema, o.nome);
    palavra := CASE tipo WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                         WHEN 'S' THEN 'SEQUENCE' WHEN 'f' THEN 'FOREIGN TABLE' ELSE 'TABLE' END;
    FOR g IN SELECT x.grantee, x.privilege_type, x.is_grantable
               FROM aclexplode(o.acl) x
              WHERE x.grantee = 0 OR pg_get_userbyid(x.grantee) <> o.dono LOOP
      EXECUTE format('GRANT %s ON %s %s TO %s%s', g.privilege_type,
                     CASE WHEN tipo = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, alvo,
                     CASE WHEN g.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(g.grantee)) END,
                     CASE WHEN g.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END);
    END LOOP;
    IF dono_atual = current_user AND o.dono <> dono_atual THEN
      EXECUTE format('ALTER %s %s OWNER TO %I', palavra, alvo, o.dono);
    END IF;
    IF o.comentario IS NOT NULL AND obj_description(novo, 'pg_class') IS NULL THEN
      EXECUTE format('COMMENT ON %s %s IS %L', palavra, alvo, o.comentario);
    END IF;
    FOR k IN SELECT l.coluna, l.comentario FROM pg_temp.ivelo_colunas_lembradas l
              WHERE l.oid = o.oid
                AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = novo AND a.attname = l.coluna
                               AND a.attnum > 0 AND NOT a.attisdropped
                               AND col_description(novo, a.attnum) IS NULL) LOOP
      EXECUTE format('COMMENT ON COLUMN %s.%I IS %L', alvo, k.coluna, k.comentario);
    END LOOP;
  END LOOP;
  DROP TABLE pg_temp.ivelo_colunas_lembradas;
  DROP TABLE pg_temp.ivelo_objetos_lembrados;
END
$ivelo$)SQL");

} // namespace

void rememberObjectPrivileges(db::Connection& conn) {
    if (conn.engine() != db::Engine::Postgres) return;
    conn.ExecSQL(sqlLembraObjetos);
    conn.ExecSQL(sqlLembraColunas);
}

void restoreObjectPrivileges(db::Connection& conn) {
    if (conn.engine() != db::Engine::Postgres) return;
    conn.ExecSQL(sqlDevolveObjetos);
}

} // namespace database
