/*
 * Turns the data of a filled database into an SQL script and loads such a script back, on
 * PostgreSQL or SQLite. despeja walks the tables of the filled database, compares their rows with
 * those of an empty one and writes out the tables that differ, after a rebuilt migration record.
 * carrega splits the script and runs it inside semGatilhos, so triggers do not alter the loaded
 * rows. Both databases given to despeja need the same tables and columns, because names read from
 * the filled one are used to query the other.
 */
#include "BaseAnterior.h"
#include "database/Setup.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <algorithm>

namespace baseanterior {

namespace {

bool pg(db::Connection& c) { return c.engine() == db::Engine::Postgres; }

// Doubles inner quotes, so a"b becomes "a""b". The replacement works on a copy because
// QString::replace changes its object in place.
QString ident(const QString& nome) {
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// "esquema.tabela" or "tabela", each part quoted.
QString qualificado(const QString& nome) {
    // Splits at the first dot: "a.b" becomes "a"."b", and a name without a dot gets no schema
    // part.
    const qsizetype ponto = nome.indexOf(QLatin1Char('.'));
    if (ponto < 0) return ident(nome);
    return ident(nome.left(ponto)) + QLatin1Char('.') + ident(nome.mid(ponto + 1));
}

// Names in the default schema ("public" or "main") come back bare and others as "schema.name", the
// form that qualificado takes apart again.
QStringList relacoes(db::Connection& c, bool visao) {
    QStringList out;
    if (pg(c)) {
        // The backslash in the LIKE pattern makes the underscore literal. Without it the
        // underscore would match any character, and a schema such as "pgdados" would be left out.
        const db::ResultSet r = c.execute(
                QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
                               "WHERE table_type = '%1' AND table_schema NOT IN ('pg_catalog', "
                               "'information_schema') AND table_schema NOT LIKE 'pg\\_%' "
                               "ORDER BY 1, 2")
                        .arg(visao ? QStringLiteral("VIEW") : QStringLiteral("BASE TABLE")));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString esquema = r.cell(i, 0).toString();
            out << (esquema == QLatin1String("public")
                            ? r.cell(i, 1).toString()
                            : esquema + QLatin1Char('.') + r.cell(i, 1).toString());
        }
        return out;
    }
    QStringList esquemas{QStringLiteral("main")};
    // Each attached SQLite database keeps its own sqlite_master, so one query on main would miss
    // their tables.
    esquemas << database::attachedSchemas();
    for (const QString& e : esquemas) {
        const db::ResultSet r = c.execute(
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = '%2' ORDER BY name")
                        .arg(e, visao ? QStringLiteral("view") : QStringLiteral("table")));
        for (int i = 0; i < r.rowCount(); ++i)
            out << (e == QLatin1String("main") ? r.cell(i, 0).toString()
                                               : e + QLatin1Char('.') + r.cell(i, 0).toString());
    }
    return out;
}

const QString TabelaVersoes = QStringLiteral("ivelo_schema_version");

// The record of migrations as the previous release kept it: without the
// release that applied each one, which it did not record.
QString registroDeMigracoes() {
    // The table is dropped and created again because the target database may already hold it in a
    // newer shape. The fixed timestamp keeps the script the same from run to run.
    QString out = QStringLiteral(
            "DROP TABLE ivelo_schema_version;\n"
            "CREATE TABLE ivelo_schema_version ( version INTEGER PRIMARY KEY, name VARCHAR(200) "
            "NOT NULL, applied_at VARCHAR(30));\n");
    for (const database::Migration& m : migracoes())
        out += QStringLiteral("INSERT INTO ivelo_schema_version (version, name, applied_at) "
                              "VALUES (%1, '%2', '2026-03-02T07:00:00');\n")
                       .arg(m.version)
                       .arg(m.name);
    return out;
}

// PostgreSQL's sequences and where each stands, as "setval" statements.
QMap<QString, QString> sequencias(db::Connection& c) {
    QMap<QString, QString> out;
    const db::ResultSet r = c.execute(QStringLiteral(
            "SELECT n.nspname, s.relname FROM pg_class s JOIN pg_namespace n ON n.oid = "
            "s.relnamespace WHERE s.relkind = 'S' ORDER BY 1, 2"));
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString nome =
                ident(r.cell(i, 0).toString()) + QLatin1Char('.') + ident(r.cell(i, 1).toString());
        // Both columns are needed: a new sequence stands at 1 with is_called false and hands out 1
        // next, while after one use it is still at 1 but true and hands out 2.
        const db::ResultSet v =
                c.execute(QStringLiteral("SELECT last_value, is_called FROM ") + nome);
        // The quoted name now sits inside a string literal, so its apostrophes are doubled as
        // well. The map is keyed by that name, which lets despeja match sequences between the two
        // databases.
        out.insert(nome,
                   QStringLiteral("SELECT setval('%1', %2, %3);")
                           .arg(QString(nome).replace(QLatin1Char('\''), QStringLiteral("''")),
                                v.cell(0, 0).toString(),
                                v.cell(0, 1).toBool() ? QStringLiteral("true")
                                                      : QStringLiteral("false")));
    }
    return out;
}

} // namespace

// Stops at UltimaMigracao, so migrations added later do not enter the record.
QList<database::Migration> migracoes() {
    QList<database::Migration> out;
    for (const database::Migration& m : database::builtInMigrations())
        if (m.version <= UltimaMigracao) out << m;
    return out;
}

QString arquivo(db::Engine engine) {
    // An unset IVELO_SOURCE_DIR gives an empty prefix, and the path then starts at the file system
    // root.
    return qEnvironmentVariable("IVELO_SOURCE_DIR") +
           QStringLiteral("/tests/data/atualizacao/versao_anterior_%1.sql")
                   .arg(engine == db::Engine::Postgres ? QStringLiteral("postgres")
                                                       : QStringLiteral("sqlite"));
}

QStringList tabelas(db::Connection& conn) { return relacoes(conn, false); }
QStringList visoes(db::Connection& conn) { return relacoes(conn, true); }

QStringList colunas(db::Connection& conn, const QString& tabela) {
    // The condition is never true, so no rows are fetched, but the result still carries the column
    // names in table order.
    const db::ResultSet r =
            conn.execute(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(qualificado(tabela)));
    QStringList out;
    for (const db::Column& c : r.columns) out << c.name;
    return out;
}

// The database itself turns each value into an SQL literal, O'Brien into 'O''Brien', so a joined
// row can go straight into a VALUES list. The caller passes the columns to fix their order.
QStringList linhas(db::Connection& conn, const QString& tabela, const QStringList& cols) {
    QStringList valores, ordem;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        valores << (pg(conn) ? QStringLiteral("quote_nullable(%1)") : QStringLiteral("quote(%1)"))
                           .arg(ident(cols[i]));
        // Sorting by every column position makes two databases comparable whatever order they
        // store rows in. The literals are sorted as text, so 10 comes before 9, which does no harm
        // as long as both sides sort alike.
        ordem << QString::number(i + 1);
    }
    const db::ResultSet r =
            conn.execute(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(valores.join(QStringLiteral(", ")), qualificado(tabela),
                                      ordem.join(QStringLiteral(", "))));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList linha;
        for (int j = 0; j < r.columnCount(); ++j) {
            const QVariant v = r.cell(i, j);
            linha << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << linha.join(QStringLiteral(", "));
    }
    return out;
}

QString despeja(db::Connection& preenchido, db::Connection& vazio) {
    QString out = registroDeMigracoes();
    for (const QString& t : tabelas(preenchido)) {
        // registroDeMigracoes has already written this table in its older shape, so copying its
        // rows here would add them twice.
        if (t.compare(TabelaVersoes, Qt::CaseInsensitive) == 0) continue;
        const QStringList cols = colunas(preenchido, t);
        const QStringList agora = linhas(preenchido, t, cols);
        // Equal contents need no statements, which keeps the script down to the differences.
        if (agora == linhas(vazio, t, cols)) continue;
        QStringList nomes;
        for (const QString& c : cols) nomes << ident(c);
        // Clears the rows an empty database starts with, which would otherwise collide with the
        // inserts or remain beside them. A table with no rows left gets the DELETE alone.
        out += QStringLiteral("DELETE FROM %1;\n").arg(qualificado(t));
        // The three-argument form of arg fills all places in one pass, so a "%1" inside the row
        // data stays as it is.
        for (const QString& l : agora)
            out += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                           .arg(qualificado(t), nomes.join(QStringLiteral(", ")), l);
    }
    if (pg(preenchido)) {
        const QMap<QString, QString> antes = sequencias(vazio);
        const QMap<QString, QString> depois = sequencias(preenchido);
        // A sequence missing from the empty database gives an empty string here, which differs
        // from any setval statement, so it is written too.
        for (auto it = depois.cbegin(); it != depois.cend(); ++it)
            if (antes.value(it.key()) != it.value()) out += it.value() + QLatin1Char('\n');
    }
    return out;
}

void carrega(db::Connection& conn, const QString& sql) {
    const QStringList comandos = db::splitStatements(sql);
    // The statements share the transaction that semGatilhos opens. If one throws, its Commit is
    // not reached.
    semGatilhos(conn, [&] {
        for (const QString& c : comandos) conn.ExecSQL(c);
    });
}

void semGatilhos(db::Connection& conn, const std::function<void()>& escreve) {
    if (pg(conn)) {
        db::TransactionGuard tx(conn);
        // SET LOCAL lasts until the transaction ends, so it has to follow the guard and needs no
        // reset. In replica mode ordinary triggers do not fire, and neither do foreign key checks,
        // which PostgreSQL implements as triggers.
        conn.ExecSQL(QStringLiteral("SET LOCAL session_replication_role = replica"));
        escreve();
        tx.Commit();
        return;
    }
    // SQLite has no switch for triggers: they are taken down and put back.
    struct Gatilho {
        // The schema is kept apart because it is needed both to drop the trigger and to put it
        // back in the right database.
        QString esquema, nome, sql;
    };
    QList<Gatilho> gatilhos;
    QStringList esquemas{QStringLiteral("main")};
    esquemas << database::attachedSchemas();
    for (const QString& e : esquemas) {
        const db::ResultSet r = conn.execute(
                QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'trigger'")
                        .arg(e));
        for (int i = 0; i < r.rowCount(); ++i)
            gatilhos << Gatilho{e, r.cell(i, 0).toString(), r.cell(i, 1).toString()};
    }
    // Matches up to where the trigger name begins, the place where a schema can be inserted.
    static const QRegularExpression criacao(
            QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
            QRegularExpression::CaseInsensitiveOption);
    conn.ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    {
        db::TransactionGuard tx(conn);
        for (const Gatilho& g : gatilhos)
            conn.ExecSQL(QStringLiteral("DROP TRIGGER %1.%2").arg(g.esquema, ident(g.nome)));
        escreve();
        // Triggers return after the rows are in, so they do not fire for the loaded data, and
        // before the commit, so data and triggers take effect together.
        for (const Gatilho& g : gatilhos) {
            QString s = g.sql;
            const QRegularExpressionMatch m = criacao.match(s);
            // Without a schema SQLite would create the trigger in main. For an attached "x",
            // "CREATE TRIGGER t" becomes "CREATE TRIGGER x.t".
            if (m.hasMatch() && g.esquema != QLatin1String("main"))
                s.insert(m.capturedEnd(), g.esquema + QLatin1Char('.'));
            conn.execute(s);
        }
        tx.Commit();
    }
    // Enforcement is on from here, whatever it was before the call. SQLite does not check rows
    // that are already stored, so broken references in the loaded data raise no error at this
    // point.
    conn.ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace baseanterior
