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
};

// Steps that run once on a fresh database, after the schema and lookup rows
// (administrator, demo data of each subsystem).
using InstallStep = std::function<void(db::Connection&, InstallResult&)>;
void addInstallStep(const QString& name, InstallStep step);

// Brings the database to the current schema; on an empty database also runs
// the install steps (with demo data only when asked).
InstallResult initialise(db::Connection& conn, bool demoData);

} // namespace database
