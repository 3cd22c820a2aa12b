/*
 * Checks two text routines that need no database: one turns named placeholders into numbered ones
 * and the other cuts a script into statements. Both have to recognise quotes, comments and dollar
 * bodies, because a colon or semicolon inside them means nothing. The tests are tables of inputs
 * with the expected text, names or statement beginnings.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using db::parseSql;
using db::PlaceholderStyle;

TEST(SqlText, PlaceholdersOutsideLiteralsOnly) {
    struct Case {
        const char* name;
        const char* sql;
        const char* dollar;
        QStringList names;
    };
    // Names are listed in lower case in the order of their positions: ":a and b = :B" gives $1, $2
    // and the names a, b. A repeated :a reuses $1 and is listed once, so a single value serves
    // both places.
    const Case cases[] = {
            {"simple",
             "select * from t where a = :a and b = :B",
             "select * from t where a = $1 and b = $2",
             {"a", "b"}},
            {"repeated name keeps one position", "x = :a or y = :a", "x = $1 or y = $1", {"a"}},
            {"inside quotes untouched",
             "select ':a', \":b\" from t where c = :c",
             "select ':a', \":b\" from t where c = $1",
             {"c"}},
            {"doubled quote in literal", "select 'it''s :x' , :y", "select 'it''s :x' , $1", {"y"}},
            {"cast left alone",
             "select x::text from t where y = :y",
             "select x::text from t where y = $1",
             {"y"}},
            {"line comment", "select 1 -- :z\n, :w", "select 1 -- :z\n, $1", {"w"}},
            {"block comment", "select /* :z */ :w", "select /* :z */ $1", {"w"}},
            {"dollar body",
             "create function f() as $$ select :q $$",
             "create function f() as $$ select :q $$",
             {}},
            {"time literal not a param", "select '10:30'", "select '10:30'", {}},
    };
    for (const auto& c : cases) {
        const auto p = parseSql(QString::fromUtf8(c.sql), PlaceholderStyle::Dollar);
        EXPECT_EQ(p.text.toStdString(), c.dollar) << c.name;
        EXPECT_EQ(p.names, c.names) << c.name;
    }
}

TEST(SqlText, SplitsStatementsOutsideQuotesAndBodies) {
    const QStringList parts = db::splitStatements(QStringLiteral(
            "create table a(x text default ';'); -- c; d\ninsert into a values ('1;2');"
            "create function f() returns int as $$ select 1; $$ language sql;"));
    // Of the semicolons in the script, those in ';', in the comment "c; d", in '1;2' and in the
    // dollar body must not cut.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("create table a")));
    EXPECT_TRUE(parts[1].contains(QStringLiteral("'1;2'")));
    EXPECT_TRUE(parts[2].contains(QStringLiteral("select 1; $$")));
}

TEST(SqlText, TriggerBodiesStayWhole) {
    struct Case {
        const char* name;
        const char* script;
        QStringList starts;
    };
    // The END that closes a CASE must not close the trigger body, a column named end_ is no END,
    // and BEGIN outside a trigger is a statement of its own.
    const Case cases[] = {
            {"body with two statements",
             "CREATE TRIGGER t AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); UPDATE c SET x = "
             "1; END; SELECT 1;",
             {"CREATE TRIGGER t", "SELECT 1"}},
            {"case inside the body",
             "create temp trigger if not exists t after update on a begin\n"
             "  insert into b values (case when new.x = 1 then 'I' else 'A' end);\nend;\nselect 2",
             {"create temp trigger", "select 2"}},
            {"trigger without a body (PostgreSQL)",
             "CREATE TRIGGER t AFTER INSERT ON a FOR EACH ROW EXECUTE FUNCTION f(); SELECT 3;",
             {"CREATE TRIGGER t", "SELECT 3"}},
            {"begin outside a trigger",
             "BEGIN; UPDATE a SET end_ = 1; COMMIT",
             {"BEGIN", "UPDATE a", "COMMIT"}},
    };
    for (const auto& c : cases) {
        const QStringList parts = db::splitStatements(QString::fromUtf8(c.script));
        // Stops here on a different count, since the loop below uses the same index in both lists.
        ASSERT_EQ(parts.size(), c.starts.size())
                << c.name << ": " << parts.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype i = 0; i < parts.size(); ++i)
            EXPECT_TRUE(parts[i].startsWith(c.starts[i]))
                    << c.name << ": " << parts[i].toStdString();
    }
    // The piece keeps the END of the body but loses the semicolon after it.
    EXPECT_TRUE(db::splitStatements(QString::fromUtf8(cases[0].script))
                        .front()
                        .endsWith(QStringLiteral("END")));
}
