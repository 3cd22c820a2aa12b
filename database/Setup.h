#pragma once
#include "platform/db/Connection.h"

#include <functional>

namespace database {

// The other databases the program reads by schema name (dbCorporativo..x).
QStringList attachedSchemas();

// SQLite settings for a main file, with each attached database in a file beside it.
db::ConnectionSettings sqliteSettings(const QString& file);

struct InstallResult {
    bool fresh = false;        // the database had no schema before
    QString adminLogin;        // set when an administrator was created
    QString generatedPassword; // set only when the password was generated here
    int applied = 0;           // migrations applied now
    int schema = 0;            // the newest migration the database holds afterwards
};

// Steps that run once on a fresh database, after the schema and lookup rows
// (administrator, demo data of each subsystem).
using InstallStep = std::function<void(db::Connection&, InstallResult&)>;
void addInstallStep(const QString& name, InstallStep step);

// Brings the database to the current schema; on an empty database also runs
// the install steps (with demo data only when asked). A database of a newer
// release is refused (db::DbError) and left as it is.
InstallResult initialise(db::Connection& conn, bool demoData);

} // namespace database
