// Reading through Query against the raw driver, on the same statement and data.
// SQLite always; PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server
// (./ivelo.sh test starts one; run this by hand with those variables set).
#include "database/Migrations.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Ids run from 1 to this count without gaps in both engines, so the statements below, which start
// after id 500000, have enough rows to fill their LIMIT: the larger one reads 500001 to 510000.
constexpr int kRows = 1000000;

// Takes its samples by value, so sorting leaves the caller's list alone. With an even count it
// returns the upper of the two middle values: for 60 samples, index 30, the 31st smallest. The
// list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two sides run in turn, so a burst of load from elsewhere on the machine
// falls on both; the medians of each side are compared.
struct Tempos {
    double query, raw;
};

template <typename Q, typename R>
Tempos timeMs(Q viaQuery, R viaRaw, int runs) {
    // An unset or non-numeric variable reads as 0, which max turns into 1, so the caller's count
    // stands and at least one sample exists for median. A value of 3 turns 1000 runs into 3000.
    runs *= std::max(1, qEnvironmentVariableIntValue("IVELO_BENCH_VEZES"));
    std::vector<double> tq, tr;
    auto ms = [](const QElapsedTimer& e) { return static_cast<double>(e.nsecsElapsed()) / 1e6; };
    // One untimed call of each side first, so that neither one's samples carry the cost of reading
    // cold pages.
    viaQuery();
    viaRaw();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        viaQuery();
        tq.push_back(ms(e));
        e.start();
        viaRaw();
        tr.push_back(ms(e));
    }
    return {median(tq), median(tr)};
}

const char* kPage =
        "SELECT id, nome, valor, criado FROM bench_item WHERE id > 500000 ORDER BY id LIMIT 100";
const char* kBig =
        "SELECT id, nome, valor, criado FROM bench_item WHERE id > 500000 ORDER BY id LIMIT 10000";

// The time measured here covers building the query, opening it and walking the whole result. The
// sum of ids and name lengths makes the loop read two fields of each row.
long viaQuery(db::Connection& c, const char* sql) {
    db::Query q(&c);
    q.SQL.setText(QString::fromLatin1(sql));
    q.Open();
    long sum = 0;
    for (q.First(); !q.Eof(); q.Next())
        sum += q.Fields(0).AsInteger() + q.Fields(1).AsString().size();
    return sum;
}

// Prepares the statement anew on each call, so its compilation is part of the raw time, and copies
// all four columns before summing in a second pass. The text columns must not be NULL, since a
// std::string is built straight from the pointer; the rows main inserts fill every column.
long viaSqlite(sqlite3* h, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    long sum = 0;
    struct Row {
        long id;
        std::string nome;
        double valor;
        std::string criado;
    };
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The text pointers SQLite hands out last only until the next step or the finalize, so the
        // strings have to be copied here.
        rows.push_back({sqlite3_column_int64(st, 0),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        sqlite3_column_double(st, 2),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 3))});
    }
    sqlite3_finalize(st);
    for (const auto& r : rows) sum += r.id + static_cast<long>(r.nome.size());
    return sum;
}

// The final 0 asks for results in text form, which is why the numbers go through atol and strtod.
// libpq holds the complete result when the call returns, so the row count is known and the vector
// can be reserved at once.
long viaLibpq(PGconn* c, const char* sql) {
    PGresult* r = PQexecParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Materialise every column, as a client-side dataset must.
    struct Row {
        long id;
        std::string nome;
        double valor;
        std::string criado;
    };
    std::vector<Row> rows;
    const int n = PQntuples(r);
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({std::atol(PQgetvalue(r, i, 0)), PQgetvalue(r, i, 1),
                        std::strtod(PQgetvalue(r, i, 2), nullptr), PQgetvalue(r, i, 3)});
    // Frees the memory PQgetvalue pointed into; the rows already own their copies.
    PQclear(r);
    long sum = 0;
    for (const auto& row : rows) sum += row.id + static_cast<long>(row.nome.size());
    return sum;
}

// A ratio above 1 means Query was slower: 3 ms against 2 ms prints 1.50.
void report(const char* engine, const char* what, Tempos t) {
    std::printf("%-10s %-22s Query %8.3f ms   raw %8.3f ms   ratio %.2f\n", engine, what, t.query,
                t.raw, t.query / t.raw);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared outside the block below, so the connection is destroyed before the directory and
    // the database file in it are removed.
    QTemporaryDir dir;
    {
        db::Connection c;
        db::ConnectionSettings s;
        s.file = dir.filePath(QStringLiteral("bench.sqlite"));
        c.setSettings(s);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE bench_item (id INTEGER PRIMARY KEY, nome "
                                 "VARCHAR(60), valor NUMERIC(15,2), criado DATETIME)"));
        c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) "
                                 "INSERT INTO bench_item SELECT i, 'Cliente ' || i, i * 0.01, "
                                 "'2026-01-01 10:00:00' FROM n")
                          .arg(kRows));
        sqlite3* raw = nullptr;
        // Opened as the Qt driver opens the program's connection: without
        // SQLite's per-connection mutex, which would cost the raw side a lock
        // on every column it reads.
        sqlite3_open_v2(qPrintable(s.file), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        report("sqlite", "100-row page",
               timeMs([&] { viaQuery(c, kPage); }, [&] { viaSqlite(raw, kPage); }, 1000));
        report("sqlite", "10,000-row result",
               timeMs([&] { viaQuery(c, kBig); }, [&] { viaSqlite(raw, kBig); }, 60));
        sqlite3_close(raw);
    }
    // The port alone decides whether PostgreSQL is measured; host and user fall back to defaults.
    if (!qEnvironmentVariableIsEmpty("IVELO_TEST_PGPORT")) {
        db::ConnectionSettings s;
        s.engine = db::Engine::Postgres;
        s.host = qEnvironmentVariable("IVELO_TEST_PGHOST", QStringLiteral("127.0.0.1"));
        s.port = qEnvironmentVariable("IVELO_TEST_PGPORT").toInt();
        s.user = qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres"));
        s.database = QStringLiteral("postgres");
        db::Connection c;
        c.setSettings(s);
        c.Open();
        // Unlike the temporary SQLite file, a server keeps its tables, and one left by an
        // interrupted run would make the CREATE fail.
        c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_item"));
        c.ExecSQL(QStringLiteral("CREATE TABLE bench_item (id INTEGER PRIMARY KEY, nome "
                                 "VARCHAR(60), valor NUMERIC(15,2), criado TIMESTAMP)"));
        c.ExecSQL(QStringLiteral("INSERT INTO bench_item SELECT i, 'Cliente ' || i, i * 0.01, "
                                 "TIMESTAMP '2026-01-01 10:00:00' "
                                 "FROM generate_series(1, %1) i")
                          .arg(kRows));
        // Gives the planner statistics on the rows just loaded, so the timings do not depend on
        // when the server gathers them by itself.
        c.ExecSQL(QStringLiteral("ANALYZE bench_item"));
        // Names the same server, user and database as the settings above, so both sides read the
        // same table.
        const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres")
                                            .arg(s.host)
                                            .arg(s.port)
                                            .arg(s.user)
                                            .toUtf8();
        PGconn* raw = PQconnectdb(conninfo.constData());
        report("postgres", "100-row page",
               timeMs([&] { viaQuery(c, kPage); }, [&] { viaLibpq(raw, kPage); }, 1000));
        report("postgres", "10,000-row result",
               timeMs([&] { viaQuery(c, kBig); }, [&] { viaLibpq(raw, kBig); }, 60));
        PQfinish(raw);
        c.ExecSQL(QStringLiteral("DROP TABLE bench_item"));
    }
    return 0;
}
