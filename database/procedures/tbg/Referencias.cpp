/*
 * Finds which columns point to a table by asking the database's own catalogue, then uses that list
 * to repoint rows or to test whether a row is still in use. Both operations go through
 * referenciasPara, which hides the difference between Postgres and SQLite and returns names
 * already quoted for pasting into SQL.
 */
#include "Referencias.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

// Quotes a name for SQL, doubling inner quotes: a"b becomes "a""b". Postgres names skip this
// because quote_ident has already done it.
QString aspas(const QString& identificador) {
    QString s = identificador;
    s.replace(QLatin1Char('"'), u"\"\""_s);
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

// to_regclass gives NULL for an unknown table, so a misspelt name yields an empty list, not an
// error.
const QString sqlReferenciasPostgres =
        u"SELECT quote_ident(n.nspname) || '.' || quote_ident(cl.relname), "
        "quote_ident(a.attname) FROM pg_constraint c JOIN pg_class cl "
        "ON cl.oid = c.conrelid JOIN pg_namespace n ON n.oid = cl.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
        "WHERE c.contype = 'f' AND array_length(c.conkey, 1) = 1 AND c.confrelid = "
        "to_regclass(:alvo) "
        "ORDER BY 1, 2"_s;
// A key over several columns has one row per column under the same id, so the count of 1 keeps
// only single-column keys.
const QString sqlReferenciasSqlite =
        u"SELECT m.name, f.\"from\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
        "WHERE m.type = 'table' AND lower(f.\"table\") = :alvo AND (SELECT COUNT(*) "
        "FROM pragma_foreign_key_list(m.name) g WHERE g.id = f.id) = 1 "
        "ORDER BY 1, 2"_s;

QList<Referencia> referenciasPara(db::Connection& conn, const QString& tabela) {
    const db::Params p{{u"alvo"_s, tabela.toLower()}};
    QList<Referencia> out;
    if (conn.engine() == db::Engine::Postgres) {
        const db::ResultSet r = conn.execute(sqlReferenciasPostgres, p);
        for (int i = 0; i < r.rowCount(); ++i)
            out.append({r.cell(i, 0).toString(), r.cell(i, 1).toString()});
        return out;
    }
    // SQLite keeps the foreign keys per table; only the main database can point
    // to the main database's tables.
    const db::ResultSet r = conn.execute(sqlReferenciasSqlite, p);
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({aspas(r.cell(i, 0).toString()), aspas(r.cell(i, 1).toString())});
    return out;
}

const QString sqlTransfereReferencia = u"UPDATE %1 SET %2 = :novo WHERE %2 = :antigo"_s;

// Runs one UPDATE per referencing column and opens no transaction itself. The row `antigo` stays
// in place; only references to it move.
void transfereReferencias(db::Connection& conn, const QString& tabela, qint64 novo, qint64 antigo) {
    for (const Referencia& r : referenciasPara(conn, tabela))
        conn.execute(sqlTransfereReferencia.arg(r.tabela, r.coluna),
                     {{u"novo"_s, novo}, {u"antigo"_s, antigo}});
}

// Table and column names cannot be bound, so they are pasted in; the key is bound.
const QString sqlExisteReferencia = u"SELECT 1 FROM %1 WHERE %2 = :chave"_s;

bool possuiReferencias(db::Connection& conn, const QString& tabela, qint64 chave) {
    for (const Referencia& r : referenciasPara(conn, tabela)) {
        const QVariant existe =
                conn.scalar(sqlExisteReferencia.arg(r.tabela, r.coluna) + db::Dialect::limit(1),
                            {{u"chave"_s, chave}});
        // SELECT 1 is non-null exactly when a row exists, and the first hit ends the search.
        if (!existe.isNull()) return true;
    }
    return false;
}

} // namespace database
