#include "TestDatabase.h"
#include "database/Migrations.h"

#include <gtest/gtest.h>

// Areas number their migrations in ranges; a database upgraded in place must
// get a lower-numbered migration that arrives after a higher one was applied.
TEST(Migrations, AnUnrecordedLowerNumberedMigrationStillRuns) {
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    db::Connection c;
    c.setSettings(s);
    c.Open();
    using database::Migration;
    EXPECT_EQ(database::migrate(c, {Migration{900, QStringLiteral("alta"), QStringLiteral("CREATE TABLE tst_alta (x INTEGER)")}}), 1);
    const QList<Migration> later = {
        Migration{500, QStringLiteral("baixa"), QStringLiteral("CREATE TABLE tst_baixa (x INTEGER)")},
        Migration{900, QStringLiteral("alta"), QStringLiteral("CREATE TABLE tst_alta (x INTEGER)")},
    };
    EXPECT_EQ(database::migrate(c, later), 1) << "only the unrecorded one runs";
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM tst_baixa")).toInt(), 0);
    EXPECT_EQ(database::migrate(c, later), 0);
    c.Close();
    TestDatabase::drop(s);
}
