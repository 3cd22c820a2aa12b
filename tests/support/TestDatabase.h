#pragma once
#include "platform/db/Connection.h"
#include "database/Migrations.h"

#include <QString>
#include <memory>

// Fresh databases for tests, each a copy of one migrated template, on the
// engine named by IVELO_TEST_DB ("sqlite", the default, or "postgres"; the
// server comes from IVELO_TEST_PGHOST / IVELO_TEST_PGPORT / IVELO_TEST_PGUSER).
class TestDatabase {
public:
    static db::Engine engine();
    static bool isPostgres() { return engine() == db::Engine::Postgres; }

    // Settings of a new, empty-of-data, fully migrated database.
    static db::ConnectionSettings create();
    // Settings of a new database at the schema of these migrations only (an
    // older release's, or one missing the newest migrations): a copy of a
    // template built once per program for each list.
    static db::ConnectionSettings createAt(const QList<database::Migration>& migrations);
    // Settings of a brand-new database without any schema.
    static db::ConnectionSettings createEmpty();
    // Removes a database made by create().
    static void drop(const db::ConnectionSettings& s);
    // Server text and database name as Config.ini would hold them.
    static QString servidorFor(const db::ConnectionSettings& s);
    // A connection to the server's maintenance database (PostgreSQL only).
    static db::ConnectionSettings adminSettings();
    // Drops the template of this process (at the end of the test program).
    static void cleanup();
};
