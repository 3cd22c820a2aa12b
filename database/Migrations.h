#pragma once
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace database {

struct Migration {
    int version = 0;
    QString name;
    QString sql;
};

// The schema scripts compiled into the program, in version order.
QList<Migration> builtInMigrations();

// Turns a portable script into the engine's own: type placeholders ({ID},
// {MONEY}, {DATETIME}, {DATE}, {BOOL}, {TEXT}, {BLOB}, {FLOAT}), blocks marked
// "-- [postgres]" / "-- [sqlite]" ... "-- [end]" kept only on their engine, and
// CREATE SEQUENCE turned into a counter row on SQLite.
QString translate(const QString& sql, db::Engine engine);

// Applies every migration the database has not recorded, each in its own
// transaction, and records it with the release that applied it. Returns how
// many were applied. A database that already recorded a migration the list
// does not hold belongs to a newer release: nothing is applied and a
// db::DbError says so (newerSchemaMessage). On a database that already had a
// schema, the first migration applied also raises the minimum version of
// this system to `release`, so older programs refuse to run on it.
// On PostgreSQL each migration keeps the owner, grants and comments of the
// objects it drops and creates again (PreservaObjetos.h).
int migrate(db::Connection& conn, const QList<Migration>& migrations = builtInMigrations(),
            const QString& release = {});

int currentVersion(db::Connection& conn);

// The database's schema against the migrations a program carries. Only reads.
struct SchemaState {
    bool exists = false;     // the database holds the schema's record at all
    QList<int> missing;      // carried by the program, not applied to the database
    QList<int> unknown;      // applied to the database, unknown to the program
    int databaseSchema = 0;  // the newest migration the database holds
    int programSchema = 0;   // the newest migration the program carries
    QString databaseRelease; // the newest release that applied one of them
    bool newer() const { return !unknown.isEmpty(); }
    bool older() const { return unknown.isEmpty() && !missing.isEmpty(); }
};
SchemaState schemaState(db::Connection& conn,
                        const QList<Migration>& migrations = builtInMigrations());

// The refusals of a program (release `programRelease`) facing a database
// newer or older than it, in the words the user reads.
QString newerSchemaMessage(const SchemaState& s, const QString& programRelease);
QString olderSchemaMessage(const SchemaState& s, const QString& programRelease);

// The command that creates or upgrades the database, as the messages name it.
QString upgradeCommand();

} // namespace database
