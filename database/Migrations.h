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

// Applies every migration newer than the database's version, each in its own
// transaction, and records it. Returns how many were applied.
int migrate(db::Connection& conn, const QList<Migration>& migrations = builtInMigrations());

int currentVersion(db::Connection& conn);

} // namespace database
