#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using db::parseSql;
using db::PlaceholderStyle;

TEST(SqlText, PlaceholdersOutsideLiteralsOnly) {
    struct Case { const char* name; const char* sql; const char* dollar; QStringList names; };
    const Case cases[] = {
        {"simple", "select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"a", "b"}},
        {"repeated name keeps one position", "x = :a or y = :a", "x = $1 or y = $1", {"a"}},
        {"inside quotes untouched", "select ':a', \":b\" from t where c = :c", "select ':a', \":b\" from t where c = $1", {"c"}},
        {"doubled quote in literal", "select 'it''s :x' , :y", "select 'it''s :x' , $1", {"y"}},
        {"cast left alone", "select x::text from t where y = :y", "select x::text from t where y = $1", {"y"}},
        {"line comment", "select 1 -- :z\n, :w", "select 1 -- :z\n, $1", {"w"}},
        {"block comment", "select /* :z */ :w", "select /* :z */ $1", {"w"}},
        {"dollar body", "create function f() as $$ select :q $$", "create function f() as $$ select :q $$", {}},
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
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("create table a")));
    EXPECT_TRUE(parts[1].contains(QStringLiteral("'1;2'")));
    EXPECT_TRUE(parts[2].contains(QStringLiteral("select 1; $$")));
}
