#include "IveloTest.h"
#include "platform/db/Query.h"

#include <memory>

// A text the program runs again is kept prepared on its connection (on
// PostgreSQL under a name of its own, on SQLite as the library's statement).
// What could make a kept statement give wrong rows or fail: values of other
// types than the first run's, a failure inside a transaction, a table changed
// between two runs (by this session or another), a new session.
class KeptStatementTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        exec(QStringLiteral("CREATE TABLE tst_guardado (id INTEGER PRIMARY KEY, nome VARCHAR(20), "
                            "qt INTEGER)"));
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("INSERT INTO tst_guardado (id, nome, qt) VALUES (:i, :n, :q)"),
                 {{QStringLiteral("i"), i},
                  {QStringLiteral("n"), QStringLiteral("N%1").arg(i)},
                  {QStringLiteral("q"), i * 10}});
    }

    // A second session on the same database, as another station.
    std::unique_ptr<db::Connection> outraSessao() {
        auto c = std::make_unique<db::Connection>();
        c->setSettings(settings);
        c->Open();
        return c;
    }

    // The rows of `sql` as "col=value" lists, columns in their order.
    static QStringList linhas(db::Connection& c, const QString& sql, const db::Params& p = {}) {
        db::Query q(&c);
        q.SQL.Add(sql);
        q.Parameters = p;
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < q.FieldCount(); ++i)
                cols << q.FieldName(i).toLower() + QLatin1Char('=') + q.Fields(i).AsString();
            out << cols.join(QLatin1Char(','));
        }
        return out;
    }

    static db::Params id(const QVariant& v) {
        db::Params p;
        p.ParamByName(QStringLiteral("id")).Value = v;
        return p;
    }

    int contaGuardados() {
        if (conn().engine() != db::Engine::Postgres) return -1;
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
    }
};

TEST_F(KeptStatementTest, TheSameTextWithOtherValuesGivesEachValuesOwnRows) {
    const QString sql = QStringLiteral("SELECT nome FROM tst_guardado WHERE id = :id");
    struct Caso {
        const char* nome;
        QVariant valor;
        QString esperado; // empty: no row
    };
    // Values of another type than the first run's: a statement prepared for
    // an integer must not be handed a number that does not fit one, nor text.
    const Caso casos[] = {
            {"first row", 1, QStringLiteral("N1")},
            {"second row", 2, QStringLiteral("N2")},
            {"missing row", 99, {}},
            {"null value", QVariant(), {}},
            {"number beyond 32 bits", qlonglong(5000000000LL), {}},
            {"number as text", QStringLiteral("3"), QStringLiteral("N3")},
            {"negative", -1, {}},
    };
    for (int rodada = 0; rodada < 8; ++rodada)
        for (const Caso& c : casos) {
            const QStringList r = linhas(conn(), sql, id(c.valor));
            EXPECT_EQ(r, c.esperado.isEmpty() ? QStringList()
                                              : QStringList{QStringLiteral("nome=") + c.esperado})
                    << c.nome << " round " << rodada;
        }
    if (conn().engine() == db::Engine::Postgres)
        EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE "
                                        "statement LIKE '%tst_guardado WHERE id = $1%'"))
                          .toInt(),
                  1)
                << "a text run again is kept on the server";
}

TEST_F(KeptStatementTest, AStatementFailingInATransactionIsUndoneAndRunsAgain) {
    const QString insere =
            QStringLiteral("INSERT INTO tst_guardado (id, nome, qt) VALUES (:id, 'X', 1)");
    // Twice each way: the failure comes on the run that keeps the text and
    // on a run of the kept text, first in its transaction and after a write.
    for (int vez = 0; vez < 4; ++vez) {
        conn().BeginTrans();
        if (vez % 2) exec(QStringLiteral("UPDATE tst_guardado SET qt = qt + 1 WHERE id = 1"));
        EXPECT_THROW(conn().ExecSQL(insere, id(2)), db::DbError) << "duplicate key, run " << vez;
        conn().RollbackTrans();
        EXPECT_EQ(conn().InTransaction(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT qt FROM tst_guardado WHERE id = 1")).toInt(), 10);

    // The same text runs again, in a transaction and on its own.
    {
        db::TransactionGuard tx(conn());
        EXPECT_EQ(conn().ExecSQL(insere, id(10)), 1);
        EXPECT_EQ(conn().ExecSQL(insere, id(11)), 1);
        tx.Commit();
    }
    EXPECT_EQ(conn().ExecSQL(insere, id(12)), 1);
    // A failure inside a savepoint leaves the caller's transaction usable.
    conn().BeginTrans();
    EXPECT_EQ(conn().ExecSQL(insere, id(13)), 1);
    conn().BeginTrans();
    EXPECT_THROW(conn().ExecSQL(insere, id(13)), db::DbError);
    conn().RollbackTrans();
    EXPECT_EQ(conn().ExecSQL(insere, id(14)), 1);
    conn().CommitTrans();
    EXPECT_EQ(
            linhas(conn(), QStringLiteral("SELECT id FROM tst_guardado WHERE id > 3 ORDER BY id")),
            (QStringList{QStringLiteral("id=10"), QStringLiteral("id=11"), QStringLiteral("id=12"),
                         QStringLiteral("id=13"), QStringLiteral("id=14")}));

    // A text that failed to prepare (its table did not exist yet) runs once
    // the table is made by another station.
    const QString tardia = QStringLiteral("SELECT v FROM tst_tardia WHERE v = :id");
    for (int vez = 0; vez < 3; ++vez) EXPECT_THROW(linhas(conn(), tardia, id(1)), db::DbError);
    auto outra = outraSessao();
    outra->ExecSQL(QStringLiteral("CREATE TABLE tst_tardia (v INTEGER)"));
    outra->ExecSQL(QStringLiteral("INSERT INTO tst_tardia (v) VALUES (1)"));
    EXPECT_EQ(linhas(conn(), tardia, id(1)), QStringList{QStringLiteral("v=1")});
    EXPECT_EQ(linhas(conn(), tardia, id(1)), QStringList{QStringLiteral("v=1")});
}

TEST_F(KeptStatementTest, ATableChangedBetweenTwoRunsGivesTheNewColumns) {
    const QString todas = QStringLiteral("SELECT * FROM tst_guardado WHERE id = :id");
    const auto roda = [&](db::Connection& c) { return linhas(c, todas, id(2)); };
    for (int vez = 0; vez < 6; ++vez)
        ASSERT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20")});

    // Changed by this session.
    exec(QStringLiteral("ALTER TABLE tst_guardado ADD COLUMN obs VARCHAR(10)"));
    exec(QStringLiteral("UPDATE tst_guardado SET obs = 'a'"));
    EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20,obs=a")});
    EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20,obs=a")});

    // Changed by this session inside a transaction (as a migration does),
    // the text kept before the change and run again after it.
    {
        db::TransactionGuard tx(conn());
        EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20,obs=a")});
        exec(QStringLiteral("ALTER TABLE tst_guardado ADD COLUMN extra INTEGER"));
        EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20,obs=a,extra=")});
        tx.Commit();
    }

    // Changed by another station, outside a transaction of this one: a
    // column added, then the table made again with another type.
    for (int vez = 0; vez < 3; ++vez) roda(conn());
    auto outra = outraSessao();
    outra->ExecSQL(QStringLiteral("ALTER TABLE tst_guardado ADD COLUMN mais INTEGER"));
    outra->ExecSQL(QStringLiteral("UPDATE tst_guardado SET mais = 7"));
    EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=N2,qt=20,obs=a,extra=,mais=7")});
    for (int vez = 0; vez < 3; ++vez) roda(conn());
    outra->ExecSQL(QStringLiteral("DROP TABLE tst_guardado"));
    outra->ExecSQL(QStringLiteral("CREATE TABLE tst_guardado (id INTEGER, nome INTEGER)"));
    outra->ExecSQL(QStringLiteral("INSERT INTO tst_guardado (id, nome) VALUES (2, 5)"));
    EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=5")});
    EXPECT_EQ(roda(conn()), QStringList{QStringLiteral("id=2,nome=5")});
    db::Query q(&conn());
    q.SQL.Add(todas);
    q.Parameters = id(2);
    q.Open();
    EXPECT_EQ(q.fieldKind(1), db::ColumnKind::Integer) << "the new type, not the kept one";
}

TEST_F(KeptStatementTest, ANewSessionRunsTheTextsTheOldOneKept) {
    auto c = outraSessao();
    const QString sql = QStringLiteral("SELECT qt FROM tst_guardado WHERE id = :id");
    for (int vez = 0; vez < 4; ++vez)
        ASSERT_EQ(linhas(*c, sql, id(3)), QStringList{QStringLiteral("qt=30")});

    // Closed and opened again by the program.
    c->Close();
    c->Open();
    for (int vez = 0; vez < 4; ++vez)
        EXPECT_EQ(linhas(*c, sql, id(3)), QStringList{QStringLiteral("qt=30")});

    // Lost (the server ended the session), then opened again.
    if (conn().engine() == db::Engine::Postgres) {
        const QVariant pid = c->scalar(QStringLiteral("SELECT pg_backend_pid()"));
        db::Params p;
        p.ParamByName(QStringLiteral("p")).Value = pid;
        conn().execute(QStringLiteral("SELECT pg_terminate_backend(:p)"), p);
        try {
            linhas(*c, sql, id(3));
            ADD_FAILURE() << "a statement on an ended session must fail";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
        }
        c->Open();
        for (int vez = 0; vez < 4; ++vez)
            EXPECT_EQ(linhas(*c, sql, id(1)), QStringList{QStringLiteral("qt=10")});
    }
}

TEST_F(KeptStatementTest, TheKeptStatementsOfASessionAreBounded) {
    if (conn().engine() != db::Engine::Postgres) GTEST_SKIP() << "kept by the library on SQLite";
    const int antes = contaGuardados();
    constexpr int kTextos = 600;
    for (int t = 0; t < kTextos; ++t) {
        const QString sql =
                QStringLiteral("SELECT nome FROM tst_guardado WHERE id = :id AND %1 = %1").arg(t);
        for (int vez = 0; vez < 2; ++vez)
            ASSERT_EQ(linhas(conn(), sql, id(1)), QStringList{QStringLiteral("nome=N1")});
    }
    const int depois = contaGuardados();
    EXPECT_GT(depois, antes) << "texts run twice are kept";
    EXPECT_LT(depois - antes, kTextos / 2) << "the least recently run ones are dropped";
    // The first texts, dropped, still run.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(linhas(conn(),
                         QStringLiteral("SELECT nome FROM tst_guardado WHERE id = :id AND %1 = %1")
                                 .arg(t),
                         id(2)),
                  QStringList{QStringLiteral("nome=N2")});
}
