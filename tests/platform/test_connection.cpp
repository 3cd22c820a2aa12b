/*
 * Exercises the database layer against a live test database, which may be PostgreSQL or the
 * embedded SQLite engine: typed fields, bound parameters, dialect helpers, nested transactions,
 * procedures, sequences and locking. Tests built on DbTest share one connection, conn(), and run
 * statements on it with exec(), scalar() or a Query. Their expected counts and texts are worked
 * out from the three rows that SetUp inserts, so a change to those rows changes the expectations
 * too. Tests about waiting or sharing open further connections from the same settings.
 */
#include "Concurrently.h"
#include "IveloTest.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QAbstractItemModelTester>
#include <QThread>
#include <QtConcurrent/QtConcurrent>
#include <atomic>
#include <thread>

using db::Query;

// The three rows are chosen for their edge cases: accents and a leap day in the first, nulls and
// an accented capital in the second, a quote, a percent sign and a large amount in the third.
class DbTest : public IveloTest {
protected:
    // The base class sets up first, since exec() belongs to it. The table is created without
    // checking whether it exists, so each test needs a database that does not have it yet.
    void SetUp() override {
        IveloTest::SetUp();
        exec(QStringLiteral("CREATE TABLE tst_pessoa (id INTEGER PRIMARY KEY, nome VARCHAR(60), "
                            "valor NUMERIC(15,2), "
                            "nasc DATE, criado TIMESTAMP, ativo SMALLINT)"));
        exec(QStringLiteral("INSERT INTO tst_pessoa VALUES (1, 'José da Conceição', 10.50, "
                            "'1980-02-29', '2026-01-02 03:04:05', 1)"));
        exec(QStringLiteral(
                "INSERT INTO tst_pessoa VALUES (2, 'MARIA ÁVILA', 0.10, NULL, NULL, 0)"));
        exec(QStringLiteral("INSERT INTO tst_pessoa VALUES (3, 'O''Brien 100%', 1234567.89, "
                            "'2000-12-31', NULL, 1)"));
    }
};

TEST_F(DbTest, QueryReadsTypedValuesOnBothEngines) {
    Query q(&conn());
    q.SQL.Add(QStringLiteral(
            "SELECT id, nome, valor, nasc, criado, ativo FROM tst_pessoa ORDER BY id"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    // The column was selected as "nome": fields are found whatever the case of the name.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).AsString(),
              QStringLiteral("José da Conceição"));
    // The raw value counts ten-thousandths, so 10.50 is 105000. Comparing it avoids any
    // floating-point rounding.
    EXPECT_EQ(q.FieldByName(QStringLiteral("valor")).AsCurrency(), Currency::fromRaw(105000));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nasc")).AsDateTime().date(), QDate(1980, 2, 29));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nasc")).AsString(), QStringLiteral("29/02/1980"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("criado")).AsDateTime(),
              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("ativo")).AsBoolean());
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("nasc")).IsNull());
    // As text the amount has a decimal comma and no trailing zero: the stored 0.10 reads "0,1".
    EXPECT_EQ(q.FieldByName(QStringLiteral("valor")).AsString(), QStringLiteral("0,1"));
    q.Next();
    // Standing on the last row is not yet the end; it takes one more Next() to reach it.
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("valor")).AsCurrency().toPlainString(),
              QStringLiteral("1234567.89"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 3)
            << "Eof keeps the last row current";
    EXPECT_THROW(q.FieldByName(QStringLiteral("naoexiste")), db::DbError);
}

// Each term is bound as a value, so it reaches the search as plain text. As a wildcard "%" or "_"
// would match all three names; as text "%" is found only in the third name and "_" in none.
TEST_F(DbTest, ParametersAreBoundNeverSpliced) {
    struct Case {
        const char* name;
        QString term;
        int expected;
    };
    const Case cases[] = {
            {"accent and case folded", QStringLiteral("jose da conceicao"), 1},
            {"upper accented term", QStringLiteral("ÁVILA"), 1},
            {"quote is data", QStringLiteral("O'Brien"), 1},
            {"percent matches itself", QStringLiteral("100%"), 1},
            {"percent alone is not a wildcard", QStringLiteral("%"), 1},
            {"underscore is not a wildcard", QStringLiteral("_"), 0},
            {"sql injection finds nothing", QStringLiteral("x' OR '1'='1"), 0},
            {"statement injection breaks nothing", QStringLiteral("'; DROP TABLE tst_pessoa; --"),
             0},
    };
    for (const auto& c : cases) {
        Query q(&conn());
        // contains() only builds the condition around the placeholder; the typed term never
        // becomes part of the SQL.
        q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS n FROM tst_pessoa WHERE ") +
                  conn().dialect().contains(QStringLiteral("nome"), QStringLiteral(":termo")));
        q.ParamByName(QStringLiteral("termo")).Value = c.term;
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), c.expected) << c.name;
    }
    // All three rows are still there, so the DROP TABLE term was not run as a statement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tst_pessoa")).toInt(), 3);
}

// Typed search text is literal: "%", "_" and the backslash match themselves,
// as the whole value, at its start, or anywhere (folded). Only the pattern
// helper takes "%" and "_" as wildcards; a backslash is itself there too.
TEST_F(DbTest, TypedTextIsLiteralInEveryHelperButThePatternOne) {
    exec(QStringLiteral("CREATE TABLE tst_digitado (cd VARCHAR(20))"));
    // Six values that differ by one special character or by length. In the source a double
    // backslash stands for one, so the fifth value is 12 followed by a single backslash.
    for (const char* cd : {"A\\B", "A%B", "AXB", "A_B", "12\\", "AYYB"})
        exec(QStringLiteral("INSERT INTO tst_digitado (cd) VALUES (:cd)"),
             {{QStringLiteral("cd"), QString::fromLatin1(cd)}});
    enum Helper { Whole, Beginning, Anywhere, Pattern };
    struct Case {
        const char* name;
        Helper helper;
        const char* typed;
        int expected;
    };
    // The counts tell literal text from wildcards. "A_B" typed as whole text finds 1 row, but as a
    // pattern it finds 4: the backslash, percent, X and underscore rows, and not AYYB, whose
    // middle is two characters long. "A" at the start finds 5, all but the row beginning with 12.
    const Case cases[] = {
            {"a backslash inside", Whole, "A\\B", 1},
            {"a backslash at the end", Whole, "A\\", 0},
            {"a backslash alone", Whole, "\\", 0},
            {"a percent is itself", Whole, "A%B", 1},
            {"a percent alone finds no row", Whole, "%", 0},
            {"an underscore is itself", Whole, "A_B", 1},
            {"an underscore alone finds no row", Whole, "_", 0},
            {"plain text", Whole, "AXB", 1},
            {"no wildcard is added", Whole, "A", 0},
            {"at the start: plain", Beginning, "A", 5},
            {"at the start: a percent is itself", Beginning, "A%", 1},
            {"at the start: an underscore is itself", Beginning, "A_", 1},
            {"at the start: a backslash at the end", Beginning, "12\\", 1},
            {"anywhere: an underscore is itself", Anywhere, "_", 1},
            {"anywhere: a percent is itself", Anywhere, "%", 1},
            {"anywhere: a backslash", Anywhere, "\\", 2},
            {"pattern: a backslash inside", Pattern, "A\\B", 1},
            {"pattern: a backslash at the end", Pattern, "A\\", 0},
            {"pattern: percent after a backslash is still a wildcard", Pattern, "A\\%", 1},
            {"pattern: underscore matches one character", Pattern, "A_B", 4},
            {"pattern: percent matches any run", Pattern, "A%", 5},
            {"pattern: ends in a backslash", Pattern, "%\\", 1},
    };
    const db::Dialect& d = conn().dialect();
    for (const auto& c : cases) {
        const QString col = QStringLiteral("cd"), p = QStringLiteral(":termo");
        // Every helper returns a condition on the same column and placeholder, so the cases differ
        // only in how the typed text is matched.
        const QString cond = c.helper == Whole       ? d.likeAsTyped(col, p)
                             : c.helper == Beginning ? d.likeBeginningAsTyped(col, p)
                             : c.helper == Anywhere  ? d.contains(col, p)
                                                     : d.likeTypedPattern(col, p);
        Query q(&conn());
        q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS n FROM tst_digitado WHERE ") + cond);
        q.ParamByName(QStringLiteral("termo")).Value = QString::fromLatin1(c.typed);
        // PostgreSQL rejects a LIKE pattern that ends in its escape character, so a typed
        // backslash at the end must be handled before it gets there. The case has to find its
        // count without an error.
        EXPECT_NO_THROW(q.Open()) << c.name;
        EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), c.expected) << c.name;
    }
}

// A NUL would cut the bound text on PostgreSQL and not on SQLite: control
// characters are left out of search text before it is bound, so both engines
// search for the same text.
TEST_F(DbTest, SearchTextLeavesControlCharactersOutAlikeOnBothEngines) {
    exec(QStringLiteral("CREATE TABLE tst_busca (nome VARCHAR(20))"));
    // Only "xy" contains the letters x and y side by side, so removing a control character between
    // them must give 1 and not 2.
    for (const char* n : {"x", "xy", "xzy"})
        exec(QStringLiteral("INSERT INTO tst_busca (nome) VALUES (:n)"),
             {{QStringLiteral("n"), QString::fromLatin1(n)}});
    struct Case {
        const char* name;
        QString typed;
        QString bound;
        int expected;
    };
    // A removed character leaves nothing in its place: x, tab, line break, y becomes "xy" and not
    // "x y". An ordinary blank is kept, and so "x y" finds no row.
    const Case cases[] = {
            {"a NUL inside", QStringLiteral("x") + QChar(0) + QStringLiteral("y"),
             QStringLiteral("xy"), 1},
            {"a NUL at the start", QString(QChar(0)) + QStringLiteral("xy"), QStringLiteral("xy"),
             1},
            {"escape and bell", QStringLiteral("x") + QChar(0x1b) + QChar(7) + QStringLiteral("zy"),
             QStringLiteral("xzy"), 1},
            {"tab and line break", QStringLiteral("x\t\ny"), QStringLiteral("xy"), 1},
            {"a C1 control", QStringLiteral("x") + QChar(0x85) + QStringLiteral("y"),
             QStringLiteral("xy"), 1},
            {"only controls", QString(QChar(0)) + QChar(1), QString(), 3},
            {"letters and blanks stay", QStringLiteral("x y"), QStringLiteral("x y"), 0},
    };
    for (const auto& c : cases) {
        // The cleaning is a separate step done before binding; the cleaned text is checked by
        // itself first, then used in the search.
        const QString texto = db::Dialect::searchText(c.typed);
        EXPECT_EQ(texto, c.bound) << c.name;
        Query q(&conn());
        q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS n FROM tst_busca WHERE ") +
                  conn().dialect().contains(QStringLiteral("nome"), QStringLiteral(":termo")));
        q.ParamByName(QStringLiteral("termo")).Value = texto;
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), c.expected) << c.name;
    }
}

// A parameter that is named in the SQL but never given a value must raise an error. Bound as null
// it would quietly find no rows.
TEST_F(DbTest, MissingParameterValueFailsLoudly) {
    Query q(&conn());
    q.SQL.Add(QStringLiteral("SELECT * FROM tst_pessoa WHERE id = :id"));
    EXPECT_THROW(q.Open(), db::DbError);
}

TEST_F(DbTest, ErrorsCarryTheServerTextAndCategory) {
    Query q(&conn());
    q.SQL.Add(QStringLiteral("SELEC * FROM tst_pessoa"));
    try {
        q.Open();
        // FAIL() returns from the test and throws nothing, so the handler below does not swallow
        // it.
        FAIL() << "syntax error not raised";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Syntax);
        // The engines word the error differently, but both include the word "syntax".
        EXPECT_TRUE(e.Message().contains(QStringLiteral("syntax"), Qt::CaseInsensitive))
                << e.Message().toStdString();
    }
    try {
        // Id 1 is taken by the first row of SetUp, so the primary key refuses this one.
        exec(QStringLiteral("INSERT INTO tst_pessoa (id, nome) VALUES (1, 'dup')"));
        FAIL() << "duplicate key not raised";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Constraint) << e.Message().toStdString();
    }
}

// The inner rollback undoes only the change to row 2, and the outer commit then keeps the change
// to row 1.
TEST_F(DbTest, NestedTransactionsUseSavepoints) {
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'a' WHERE id = 1"));
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'b' WHERE id = 2"));
    conn().RollbackTrans();
    conn().CommitTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = 1")).toString(),
              QStringLiteral("a"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = 2")).toString(),
              QStringLiteral("MARIA ÁVILA"));
    {
        // A guard destroyed without Commit() rolls its work back, so the three deleted rows return
        // at the end of the block.
        db::TransactionGuard tx(conn());
        exec(QStringLiteral("DELETE FROM tst_pessoa"));
        // leaves scope without Commit
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tst_pessoa")).toInt(), 3);
}

// Savepoints reach the server with the first statement inside them and their
// releases with the next one; an empty block sends nothing. The order of what
// is undone must stay the one the blocks say.
TEST_F(DbTest, SavepointsSentLateUndoExactlyTheirOwnBlocks) {
    // Reads through the same connection, so inside a transaction it sees the changes not yet
    // committed.
    const auto nome = [&](int id) {
        return scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = %1").arg(id))
                .toString();
    };
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'a' WHERE id = 1"));
    conn().BeginTrans();
    // Two blocks are open before any statement runs. The next update belongs to the inner one, and
    // the commit after it only hands that work to the block around it.
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'b' WHERE id = 2"));
    conn().CommitTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'c' WHERE id = 3"));
    // An empty block between real work and the rollback must not shift which block the rollback
    // applies to.
    conn().BeginTrans();
    conn().CommitTrans();
    conn().RollbackTrans(); // undoes b and c, released or not
    EXPECT_EQ(nome(2), QStringLiteral("MARIA ÁVILA"));
    EXPECT_EQ(nome(3), QStringLiteral("O'Brien 100%"));
    // This block is committed, then an empty one is rolled back. If the rollback reached back to
    // the last savepoint the server knows of, it would also undo 'd'.
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'd' WHERE id = 3"));
    conn().CommitTrans();
    conn().BeginTrans();
    conn().RollbackTrans(); // empty: undoes nothing
    conn().CommitTrans();
    EXPECT_EQ(nome(1), QStringLiteral("a"));
    EXPECT_EQ(nome(2), QStringLiteral("MARIA ÁVILA"));
    EXPECT_EQ(nome(3), QStringLiteral("d"));
    // InTransaction() gives the nesting depth, so zero shows that every BeginTrans had its
    // matching end.
    EXPECT_EQ(conn().InTransaction(), 0);
}

// Blocks opened one inside the other before anything ran (a procedure's
// block inside its caller's) share one savepoint: undoing the inner one undoes
// only what ran in it, and the outer one goes on, also after a failed statement.
TEST_F(DbTest, BlocksOpenedBackToBackUndoOnlyWhatRanInThem) {
    const auto nome = [&](int id) {
        return scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = %1").arg(id))
                .toString();
    };
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'a' WHERE id = 1"));
    // Three blocks open inside the first, bringing the depth to 4 before the next statement. The
    // update to 'b' runs in the innermost, so the rollback takes back that alone and leaves depth
    // 3.
    conn().BeginTrans();
    conn().BeginTrans();
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'b' WHERE id = 2"));
    conn().RollbackTrans();
    EXPECT_EQ(nome(2), QStringLiteral("MARIA ÁVILA"));
    // Runs at depth 3, in a block that was opened before 'b' but had no statement of its own until
    // now. The commit after it must keep 'c'.
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'c' WHERE id = 3"));
    conn().CommitTrans();
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'x' WHERE id = 2"));
    // Undoes 'x' only; 'c', committed into the enclosing block just before, has to stay.
    conn().RollbackTrans();
    conn().BeginTrans();
    {
        // PostgreSQL refuses further statements after an error until a rollback. The guard's
        // rollback to its savepoint at the end of this block is what lets the update to 'e' run.
        db::TransactionGuard sp(conn());
        EXPECT_THROW(
                exec(QStringLiteral("INSERT INTO tst_pessoa (id, nome) VALUES (1, 'repetido')")),
                db::DbError);
    }
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'e' WHERE id = 2"));
    // The three commits close depths 3, 2 and 1; only the last one ends the real transaction.
    conn().CommitTrans();
    conn().CommitTrans();
    conn().CommitTrans();
    EXPECT_EQ(nome(1), QStringLiteral("a"));
    EXPECT_EQ(nome(2), QStringLiteral("e"));
    EXPECT_EQ(nome(3), QStringLiteral("c"));
    EXPECT_EQ(conn().InTransaction(), 0);

    // Depth 3 again. The commit passes 'f' to the middle block and the rollback of that block
    // discards it, so row 1 still holds 'a' from the first half.
    conn().BeginTrans();
    conn().BeginTrans();
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'f' WHERE id = 1"));
    conn().CommitTrans();
    conn().RollbackTrans(); // the outer block undoes what its inner one committed
    conn().CommitTrans();
    EXPECT_EQ(nome(1), QStringLiteral("a"));
}

// Work undone whole on any failure opens no savepoints; a failed inner block
// dooms the transaction even when its failure was caught.
TEST_F(DbTest, AllOrNothingWorkCommitsWholeOrNothing) {
    const auto nome = [&](int id) {
        return scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = %1").arg(id))
                .toString();
    };
    {
        db::TransactionGuard tx(conn());
        // Declared after the guard, so it is destroyed before it: the all-or-nothing mode ends
        // first and then the guard commits or rolls back.
        db::AllOrNothing inteiro(conn());
        // Inner blocks that all commit leave the transaction free to commit as usual. The id fills
        // both places of %1, giving 'ok1' for row 1 and 'ok2' for row 2.
        for (int id : {1, 2}) {
            db::TransactionGuard bloco(conn());
            exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'ok%1' WHERE id = %1").arg(id));
            bloco.Commit();
        }
        tx.Commit();
    }
    EXPECT_EQ(nome(1), QStringLiteral("ok1"));
    EXPECT_EQ(nome(2), QStringLiteral("ok2"));
    {
        db::TransactionGuard tx(conn());
        db::AllOrNothing inteiro(conn());
        exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'perdido' WHERE id = 1"));
        {
            // This block ends without Commit(). With no savepoint to return to, its failure cannot
            // be undone alone, so the whole transaction is lost although the exception was caught.
            db::TransactionGuard bloco(conn());
            EXPECT_THROW(exec(QStringLiteral(
                                 "INSERT INTO tst_pessoa (id, nome) VALUES (2, 'repetido')")),
                         db::DbError);
        }
        // Commit must refuse loudly. Returning normally would tell the caller that 'perdido' was
        // stored when it was not.
        EXPECT_THROW(tx.Commit(), db::DbError);
    }
    // Neither the depth nor the doomed state may outlast the guards: the update further down runs
    // and is kept on the same connection.
    EXPECT_EQ(conn().InTransaction(), 0);
    EXPECT_EQ(nome(1), QStringLiteral("ok1"));
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'depois' WHERE id = 3"));
    EXPECT_EQ(nome(3), QStringLiteral("depois"));
}

// A statement that fails inside a savepoint (its opening sent with it) leaves
// the enclosing transaction usable once the savepoint is rolled back.
TEST_F(DbTest, AFailureInsideASavepointLeavesTheCallersTransactionUsable) {
    db::TransactionGuard tx(conn());
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'a' WHERE id = 1"));
    {
        // The guard needs a block of its own, so that its rollback happens before the next update
        // and not at the end of the test.
        db::TransactionGuard sp(conn());
        EXPECT_THROW(
                exec(QStringLiteral("INSERT INTO tst_pessoa (id, nome) VALUES (1, 'repetido')")),
                db::DbError);
    }
    exec(QStringLiteral("UPDATE tst_pessoa SET nome = 'e' WHERE id = 2"));
    tx.Commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = 1")).toString(),
              QStringLiteral("a"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = 2")).toString(),
              QStringLiteral("e"));
}

TEST_F(DbTest, ExecSqlReturnsRowsAffected) {
    Query q(&conn());
    q.SQL.Add(QStringLiteral("UPDATE tst_pessoa SET ativo = 1 WHERE ativo = :a"));
    q.ParamByName(QStringLiteral("a")).Value = 1;
    // Rows 1 and 3 match. They count as affected even though the update writes the value they
    // already had.
    EXPECT_EQ(q.ExecSQL(), 2);
}

TEST_F(DbTest, DialectDateArithmeticAgreesOnBothEngines) {
    const db::Dialect& d = conn().dialect();
    // The dialect's now() follows the clock set here, which makes the results below fixed numbers.
    setClock(QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
    // Days are counted by calendar date and not by elapsed hours: from 23:00 on the 30th to 10:00
    // on the 31st is 11 hours but one day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") +
                     d.daysBetween(QStringLiteral("'2024-01-30 23:00:00'"), d.now()))
                      .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") +
                     d.monthsBetween(QStringLiteral("'2023-12-31'"), d.now()))
                      .toInt(),
              1);
    // 2024 is a leap year, so 30 days after 31 January is 1 March: 29 days lead to 29 February and
    // one more passes it. Only the first ten characters are compared, which leaves out any time
    // part.
    const QVariant plus = scalar(QStringLiteral("SELECT ") + d.dateOnly(d.addDays(d.now(), 30)));
    EXPECT_EQ(plus.toString().left(10), QStringLiteral("2024-03-01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") + d.year(d.now())).toInt(), 2024);
    // An empty date and time gives the real clock back, which the next line confirms by the year.
    setClock({});
    EXPECT_NE(scalar(QStringLiteral("SELECT ") + d.year(d.now())).toInt(), 2024);
}

// Printed names are upper-cased in SQL: accented letters too, alike on both engines.
TEST_F(DbTest, UpperAndLowerKnowAccentedLettersOnBothEngines) {
    // SQLite's built-in UPPER and LOWER change only ASCII letters, so passing here needs functions
    // that know the accented ones. The "º" has no other case and must come through unchanged.
    const struct {
        const char* nome;
        QString sql;
        QString esperado;
    } casos[] = {
            {"upper", QStringLiteral("SELECT UPPER(:t)"),
             QStringLiteral("RUA DAS ACÁCIAS, Nº 5 - SÃO JOÃO")},
            {"lower", QStringLiteral("SELECT LOWER(:t)"),
             QStringLiteral("rua das acácias, nº 5 - são joão")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(scalar(c.sql, {{QStringLiteral("t"),
                                  QStringLiteral("Rua das Acácias, Nº 5 - São João")}})
                          .toString(),
                  c.esperado)
                << c.nome;
    // Null in gives null out, not an empty text.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT UPPER(NULL)")).isNull());
}

TEST_F(DbTest, SequencesHandOutDistinctValues) {
    exec(QStringLiteral("CREATE TABLE seqtest(x INTEGER)"));
    // PostgreSQL has sequences of its own; the embedded engine keeps each one as a row of
    // ivelo_sequence that holds the last value handed out, so starting at 0 makes the first value
    // 1. The row's name is in lower case although SQ_teste is asked for, so the lookup must not
    // depend on case.
    if (conn().engine() == db::Engine::Postgres)
        exec(QStringLiteral("CREATE SEQUENCE SQ_teste"));
    else
        exec(QStringLiteral("INSERT INTO ivelo_sequence(name, value) VALUES ('sq_teste', 0)"));
    const QString next =
            QStringLiteral("SELECT ") + conn().dialect().nextValue(QStringLiteral("SQ_teste"));
    EXPECT_EQ(scalar(next).toInt(), 1);
    EXPECT_EQ(scalar(next).toInt(), 2);
}

// A row's values are built once and shared by its statements; what a
// statement binds of its own comes after them, and wins on the same name.
TEST_F(DbTest, ProcedureStatementsBindSharedValuesThenTheirOwn) {
    db::Params params;
    db::ProcContext c(conn(), params, QStringLiteral("teste"));
    const db::Params linha{{QStringLiteral("nome"), QStringLiteral("Ana")},
                           {QStringLiteral("valor"), 2.5}};
    // The id comes from the statement's own list, the name and amount from the shared one.
    c.exec(QStringLiteral("INSERT INTO tst_pessoa (id, nome, valor) VALUES (:id, :nome, :valor)"),
           linha, {{QStringLiteral("id"), 4}});
    EXPECT_EQ(c.scalar(QStringLiteral(
                               "SELECT nome FROM tst_pessoa WHERE id = :id AND valor = :valor"),
                       linha, {{QStringLiteral("id"), 4}})
                      .toString(),
              QStringLiteral("Ana"));
    // Both lists hold "nome" and the statement's own "Bia" must win. The shared list also carries
    // "valor", which this statement does not use: a spare value is no error.
    c.exec(QStringLiteral("UPDATE tst_pessoa SET nome = :nome WHERE id = :id"), linha,
           {{QStringLiteral("id"), 4}, {QStringLiteral("nome"), QStringLiteral("Bia")}});
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT nome FROM tst_pessoa WHERE id = 4")).toString(),
              QStringLiteral("Bia"));
    // Overriding a name for one statement must not write into the shared list, or later statements
    // for the same row would bind the wrong value.
    EXPECT_EQ(linha.FindParam(QStringLiteral("nome"))->Value.toString(), QStringLiteral("Ana"))
            << "the shared values stay as built";
    EXPECT_THROW(
            c.exec(QStringLiteral("UPDATE tst_pessoa SET nome = :nome WHERE id = :outro"), linha),
            db::DbError)
            << "a name neither list holds still fails loudly";
}

// Creating the object with an unknown name is accepted; the error comes when it is executed.
TEST_F(DbTest, UnknownProcedureRaisesLikeTheServer) {
    db::StoredProc sp(&conn(), QStringLiteral("SPInaoexiste"));
    EXPECT_THROW(sp.ExecProc(), db::DbError);
}

TEST_F(DbTest, ProcedureRejectsParametersItDoesNotDeclare) {
    db::StoredProc sp(&conn(), QStringLiteral("SPUsegHistoricoAcesso"));
    // The name has one "o" too many. Setting it is accepted and ExecProc() raises the error, so a
    // misspelt parameter is not silently ignored.
    sp.ParamByName(QStringLiteral("@idHistoricoAcessoo")).Value = 1;
    EXPECT_THROW(sp.ExecProc(), db::DbError);
}

// The procedure runs inside the transaction opened here, so its insert must not be committed by
// itself. The positive return value shows that it did its work before the rollback removed it.
TEST_F(DbTest, ProcedureWorkIsUndoneWithTheCallersTransaction) {
    conn().BeginTrans();
    db::StoredProc sp(&conn(), QStringLiteral("SPIsegHistoricoAcesso"));
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = 1;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = 1;
    sp.ExecProc();
    EXPECT_GT(sp.Retorno().toInt(), 0);
    conn().RollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segHistoricoAcesso")).toInt(), 0);
}

TEST_F(DbTest, DatasetModelShowsTheQuery) {
    Query q(&conn());
    q.SQL.Add(QStringLiteral("SELECT id, nome, valor, nasc FROM tst_pessoa ORDER BY id"));
    db::DatasetModel model(&q);
    // Attached before the query opens, so it also watches the model change from empty to filled
    // and, later, to its chosen columns. In fatal mode a breach of Qt's model rules aborts the
    // program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    q.Open();
    EXPECT_EQ(model.rowCount(), 3);
    // Until columns are chosen, the model shows each field of the query in the order selected.
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("29/02/1980"));
    // The chosen columns replace the query's own, in the order given and found by field name, so
    // the amount moves from third to first.
    model.setColumns({{QStringLiteral("valor"), QStringLiteral("Valor"), 80, Qt::AlignRight,
                       db::ColumnFormat::Money},
                      {QStringLiteral("nome"), QStringLiteral("Nome")}});
    EXPECT_EQ(model.columnCount(), 2);
    // The money format adds thousands points and two decimals; plain text of a field does neither.
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // The model follows the query: closing it must empty the view and not leave stale rows.
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

// Uses no fixture, since the connection is meant to fail before any database is involved.
TEST(ConnectionLost, UnreachableServerIsAConnectionLoss) {
    db::ConnectionSettings s;
    s.engine = db::Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1; // nothing listens there
    s.database = QStringLiteral("x");
    s.user = QStringLiteral("x");
    // Keeps the test short should the attempt hang instead of being refused.
    s.connectTimeoutSeconds = 2;
    db::Connection c;
    c.setSettings(s);
    try {
        c.Open();
        FAIL() << "opened a connection to a closed port";
    } catch (const db::DbError& e) {
        // A server that cannot be reached gets the same category as a connection lost later, so
        // callers can treat both alike.
        EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
    }
}

// Another workstation holding the embedded database for writing: a statement
// waits for it, and when the wait runs out the failure says the database is
// busy, not a generic or syntax error.
TEST_F(DbTest, ABusyEmbeddedDatabaseIsWaitedForThenReportedAsBusy) {
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "the server queues writers itself";
    exec(QStringLiteral("INSERT INTO ivelo_sequence(name, value) VALUES ('sq_ocupado', 0)"));

    db::Connection outra;
    db::ConnectionSettings curta = settings;
    // The second connection gives up after 200 ms, which makes each of the busy cases below quick.
    curta.busyTimeoutMs = 200;
    outra.setSettings(curta);
    outra.Open();
    conn().BeginTrans();
    // The update makes sure that this connection holds the write lock, which SQLite grants to one
    // connection at a time.
    exec(QStringLiteral("UPDATE tst_pessoa SET ativo = 0 WHERE id = 1"));
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Three ways of needing the write lock. The transaction case expects BeginTrans() to fail by
    // itself, so the lock must be taken there and not at the first write. The last case is a
    // SELECT in form, yet it must write to advance the sequence.
    const Case cases[] = {
            {"a write",
             [&] {
                 outra.ExecSQL(QStringLiteral("UPDATE tst_pessoa SET ativo = 1 WHERE id = 2"));
             }},
            {"a transaction", [&] { outra.BeginTrans(); }},
            {"a sequence read from a table",
             [&] {
                 outra.execute(QStringLiteral("SELECT ") +
                               outra.dialect().nextValue(QStringLiteral("SQ_ocupado")) +
                               QStringLiteral(" FROM tst_pessoa WHERE id = 1"));
             }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Records the failure and goes on to the next case, where FAIL() would end the test.
            ADD_FAILURE() << c.name << ": ran while another connection held the database";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Busy) << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("O banco de dados está ocupado por outra estação")))
                    << c.name << ": " << e.Message().toStdString();
        }
    }
    // Frees the lock, so that the waiting half of the test starts with nobody holding it.
    conn().RollbackTrans();

    // Released while the other one waits: the same statements go through.
    db::Connection paciente;
    // Uses the normal waiting time, which has to be longer than the 300 ms for which the other
    // connection keeps the lock.
    paciente.setSettings(settings);
    paciente.Open();
    // Set by the holder once its update has run, so the main thread asks for the sequence only
    // while the lock is really held. It is atomic because two threads use it.
    std::atomic<bool> segurando = false;
    QString erroDoDono;
    // The holder opens a connection of its own inside the thread. Exceptions are caught there,
    // since one escaping a thread ends the program.
    std::thread dono([&] {
        try {
            db::Connection c;
            c.setSettings(settings);
            c.Open();
            c.BeginTrans();
            c.ExecSQL(QStringLiteral("UPDATE tst_pessoa SET ativo = 0 WHERE id = 3"));
            segurando = true;
            QThread::msleep(300);
            c.CommitTrans();
        } catch (const std::exception& e) {
            erroDoDono = ivelo::exceptionMessage(e);
            // Set on failure too; otherwise the main thread would wait for it forever.
            segurando = true;
        }
    });
    while (!segurando) QThread::msleep(1);
    // Also keeps an exception from leaving the test before join(): destroying a thread that was
    // not joined ends the program.
    EXPECT_NO_THROW({
        const db::ResultSet rs =
                paciente.execute(QStringLiteral("SELECT ") +
                                 paciente.dialect().nextValue(QStringLiteral("SQ_ocupado")) +
                                 QStringLiteral(" AS n FROM tst_pessoa WHERE id = 1"));
        EXPECT_EQ(rs.rowCount(), 1);
    });
    // After join() the holder is done with its error text and it can be read without a lock; its
    // commit is also finished.
    dono.join();
    EXPECT_TRUE(erroDoDono.isEmpty()) << erroDoDono.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativo FROM tst_pessoa WHERE id = 3")).toInt(), 0);
    // One and not two: the attempt that failed as busy must not have used up a value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT value FROM ivelo_sequence WHERE name = 'sq_ocupado'"))
                      .toInt(),
              1);
}

TEST_F(DbTest, ConcurrentSequenceCallsNeverShareAValue) {
    if (conn().engine() == db::Engine::Postgres)
        exec(QStringLiteral("CREATE SEQUENCE SQ_concorrente"));
    else
        exec(QStringLiteral(
                "INSERT INTO ivelo_sequence(name, value) VALUES ('sq_concorrente', 0)"));
    exec(QStringLiteral("CREATE TABLE tst_codigo (cd INTEGER NOT NULL)"));
    // Drawing the number and storing it are a single statement, so each insert takes exactly one
    // value.
    const QString insert = QStringLiteral("INSERT INTO tst_codigo (cd) SELECT ") +
                           conn().dialect().nextValue(QStringLiteral("SQ_concorrente"));
    // Four workers with 25 inserts each make 100 rows. A value handed out twice would lower the
    // distinct count, and an insert that failed is reported in the list of errors.
    const QStringList errors = runConcurrently(settings, 4, [&](db::Connection& c, int) {
        for (int i = 0; i < 25; ++i) c.ExecSQL(insert);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT cd) FROM tst_codigo")).toInt(), 100);
}
