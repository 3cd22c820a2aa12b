/*
 * Hands out a separate database to each caller by copying a template that has already been
 * migrated, because a copy is much cheaper than running the migrations for every test. On SQLite
 * the template and its copies are files in one temporary folder; on PostgreSQL they are databases
 * created through a single maintenance connection. create() copies the full schema, createAt() a
 * template kept per list of migrations, and createEmpty() skips templates altogether. Names
 * combine the process id with a shared counter so that programs running side by side do not
 * collide. drop() removes one database, while cleanup() removes templates and therefore belongs
 * after the last test.
 */
#include "TestDatabase.h"
#include "database/Migrations.h"
#include "database/Procedures.h"
#include "database/Setup.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Numbers the databases of this process for create(), createAt() and createEmpty() alike. Relaxed
// ordering is enough, since the value only has to be unique and publishes no other data.
QAtomicInt g_counter;

// Created on first use and deleted with its contents when the static is destroyed at program exit,
// which is why cleanup() has nothing to do for SQLite.
QTemporaryDir& workDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ivelo-test-XXXXXX"));
    return dir;
}

// Part of the server-side names, because several test programs may use one PostgreSQL server at
// the same time.
QString pid() { return QString::number(QCoreApplication::applicationPid()); }

// Copies the SQLite database of `from` (with its attached files) to a new file.
db::ConnectionSettings copySqlite(const QString& from) {
    // The first copy of a program is t0.sqlite, the next t1.sqlite, with numbers skipped when
    // createEmpty() took one in between.
    const int n = g_counter.fetchAndAddRelaxed(1);
    const QString file = workDir().filePath(QStringLiteral("t%1.sqlite").arg(n));
    const db::ConnectionSettings de = database::sqliteSettings(from);
    const db::ConnectionSettings to = database::sqliteSettings(file);
    // QFile::copy() refuses to overwrite, so the target has to be gone first.
    QFile::remove(file);
    if (!QFile::copy(from, file)) throw std::runtime_error("cannot copy the template database");
    // Both attached maps are matched by key. An attached database the source never created is
    // skipped, and its target then does not exist either.
    for (auto it = de.attached.cbegin(); it != de.attached.cend(); ++it) {
        QFile::remove(to.attached.value(it.key()));
        if (QFile::exists(it.value())) QFile::copy(it.value(), to.attached.value(it.key()));
    }
    return to;
}

QString sqliteTemplate() {
    static QString path;
    if (!path.isEmpty()) return path;
    path = workDir().filePath(QStringLiteral("template.sqlite"));
    db::Connection c;
    c.setSettings(database::sqliteSettings(path));
    c.Open();
    database::registerAllProcedures();
    database::migrate(c);
    // Moves what is still in the write-ahead log into the main file. copySqlite() copies no -wal
    // file, so without this step the copies could lack recent migrations.
    c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    c.Close();
    return path;
}

// One maintenance connection per test program: every test creates and drops
// a database through it.
// Never destroyed: it must outlive the application object, and the server
// ends the session when the program ends.
db::Connection& adminConnection() {
    static db::Connection* admin = new db::Connection;
    // Reopens the session if it was lost. Advisory locks belong to a session, so one taken earlier
    // is gone after a reconnect.
    if (!admin->Connected()) {
        admin->setSettings(TestDatabase::adminSettings());
        admin->Open();
    }
    return *admin;
}

// True for the value 1 alone; an unset or non-numeric variable reads as 0 and gives each program
// its own template.
bool sharedTemplate() { return qEnvironmentVariableIntValue("IVELO_TEST_SHARED_TEMPLATE") == 1; }

// Hashes version and SQL text in list order, so changing, adding or reordering a migration gives
// another digest and thereby another template name. The result is cut to 16 hex digits, which
// keeps database names short.
QString schemaDigest(const QList<database::Migration>& migrations = database::builtInMigrations()) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const database::Migration& m : migrations) {
        h.addData(QByteArray::number(m.version));
        h.addData(m.sql.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

// Runs the migrations over a connection of its own, since a PostgreSQL connection is bound to one
// database and the maintenance connection cannot switch.
void migrateInto(const QString& name,
                 const QList<database::Migration>& migrations = database::builtInMigrations()) {
    db::ConnectionSettings s = TestDatabase::adminSettings();
    s.database = name;
    db::Connection c;
    c.setSettings(s);
    c.Open();
    database::registerAllProcedures();
    database::migrate(c, migrations);
    // Must be closed before the caller goes on: PostgreSQL refuses to copy or rename a database
    // while other sessions are connected to it.
    c.Close();
}

// The templates of partial schemas this program made (PostgreSQL), dropped at the end.
QStringList& partialTemplates() {
    static QStringList names;
    return names;
}

// The migrated template on PostgreSQL. On a throw-away server (the test
// command's own cluster says so through IVELO_TEST_SHARED_TEMPLATE) every test
// program of the run shares one, named after the schema: the first program
// builds it under a lock, the others wait and reuse it. Otherwise each
// program builds its own and drops it at the end.
QString pgTemplate() {
    static QString name;
    if (!name.isEmpty()) return name;
    db::Connection& admin = adminConnection();
    if (!sharedTemplate()) {
        const QString tpl = QStringLiteral("ivelo_tpl_") + pid();
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + tpl);
        admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + tpl);
        migrateInto(tpl);
        // Set after the migrations succeeded, so a failed build is tried again from the DROP on
        // the next call.
        name = tpl;
        return name;
    }
    const QString digest = schemaDigest();
    const QString tpl = QStringLiteral("ivelo_tpl_") + digest;
    // Fifteen hex digits are 60 bits and always fit a signed 64-bit key. Sixteen could overflow,
    // and toLongLong() would then return 0 for different schemas.
    const qint64 lockKey = digest.left(15).toLongLong(nullptr, 16);
    db::Params p;
    p.ParamByName(QStringLiteral("k")).Value = lockKey;
    admin.ExecSQL(QStringLiteral("SELECT pg_advisory_lock(:k)"), p);
    try {
        db::Params q;
        q.ParamByName(QStringLiteral("n")).Value = tpl;
        // Asked while holding the lock; asked earlier, two programs could both see no template and
        // both build it.
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"), q)
                    .toInt() == 0) {
            // Built under a name of its own and renamed when complete, so a
            // program that died half-way leaves nothing another would reuse.
            const QString building = QStringLiteral("ivelo_tplb_%1_%2").arg(digest, pid());
            admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + building);
            admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + building);
            migrateInto(building);
            admin.ExecSQL(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tpl));
        }
    } catch (...) {
        // The lock lasts as long as the session, so leaving without releasing it would keep the
        // other programs waiting until this one ends.
        admin.ExecSQL(QStringLiteral("SELECT pg_advisory_unlock(:k)"), p);
        throw;
    }
    admin.ExecSQL(QStringLiteral("SELECT pg_advisory_unlock(:k)"), p);
    name = tpl;
    return name;
}

} // namespace

void TestDatabase::cleanup() {
    {
        if (!TestDatabase::isPostgres()) return;
        // Partial templates carry the process id even on a shared server, so they are dropped
        // before the check that leaves the common template for other programs. A failing drop is
        // swallowed so the remaining ones still get their turn.
        for (const QString& tpl : std::as_const(partialTemplates())) {
            try {
                adminConnection().ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + tpl +
                                          QStringLiteral(" WITH (FORCE)"));
            } catch (...) {}
        }
        if (sharedTemplate()) return;
        try {
            adminConnection().ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ivelo_tpl_") + pid() +
                                      QStringLiteral(" WITH (FORCE)"));
        } catch (...) {}
    }
}

db::Engine TestDatabase::engine() {
    // Anything other than "postgres" in any letter case, including an unset variable, selects
    // SQLite.
    return qEnvironmentVariable("IVELO_TEST_DB")
                                   .compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0
                   ? db::Engine::Postgres
                   : db::Engine::Sqlite;
}

db::ConnectionSettings TestDatabase::adminSettings() {
    db::ConnectionSettings s;
    s.engine = db::Engine::Postgres;
    s.host = qEnvironmentVariable("IVELO_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("IVELO_TEST_PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres"));
    s.database = QStringLiteral("postgres");
    return s;
}

db::ConnectionSettings TestDatabase::create() {
    if (engine() == db::Engine::Sqlite) return copySqlite(sqliteTemplate());
    const int n = g_counter.fetchAndAddRelaxed(1);
    const QString tpl = pgTemplate();
    const QString name = QStringLiteral("ivelo_t_%1_%2").arg(pid()).arg(n);
    db::Connection& admin = adminConnection();
    // An earlier run that had the same process id may have left a database of this name.
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    // A file copy of a small template is several times faster than the
    // default WAL-logged copy on a server without fsync.
    admin.ExecSQL(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, tpl));
    db::ConnectionSettings s = adminSettings();
    s.database = name;
    return s;
}

// Lists with equal digests share one template for the life of the program; the static map leads
// from digest to file path or database name.
db::ConnectionSettings TestDatabase::createAt(const QList<database::Migration>& migrations) {
    static QHash<QString, QString> templates;
    const QString digest = schemaDigest(migrations);
    QString tpl = templates.value(digest);
    if (engine() == db::Engine::Sqlite) {
        if (tpl.isEmpty()) {
            tpl = workDir().filePath(QStringLiteral("parcial_%1.sqlite").arg(digest));
            db::Connection c;
            c.setSettings(database::sqliteSettings(tpl));
            c.Open();
            database::registerAllProcedures();
            database::migrate(c, migrations);
            c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            c.Close();
            templates.insert(digest, tpl);
        }
        return copySqlite(tpl);
    }
    db::Connection& admin = adminConnection();
    if (tpl.isEmpty()) {
        tpl = QStringLiteral("ivelo_tpp_%1_%2").arg(digest, pid());
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + tpl);
        admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + tpl);
        // Noted before migrating, so cleanup() also drops a template whose migrations failed. The
        // map entry comes after them, so such a template is rebuilt instead of copied.
        partialTemplates() << tpl;
        migrateInto(tpl, migrations);
        templates.insert(digest, tpl);
    }
    const int n = g_counter.fetchAndAddRelaxed(1);
    const QString name = QStringLiteral("ivelo_t_%1_%2").arg(pid()).arg(n);
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin.ExecSQL(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, tpl));
    db::ConnectionSettings s = adminSettings();
    s.database = name;
    return s;
}

// For SQLite this merely chooses a file name and creates nothing; for PostgreSQL the database
// exists on return.
db::ConnectionSettings TestDatabase::createEmpty() {
    const int n = g_counter.fetchAndAddRelaxed(1);
    if (engine() == db::Engine::Sqlite)
        return database::sqliteSettings(workDir().filePath(QStringLiteral("e%1.sqlite").arg(n)));
    const QString name = QStringLiteral("ivelo_e_%1_%2").arg(pid()).arg(n);
    db::Connection& admin = adminConnection();
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + name);
    db::ConnectionSettings s = adminSettings();
    s.database = name;
    return s;
}

// Goes by the engine in the settings, not by the environment. WITH (FORCE) ends sessions a test
// left open, which would otherwise block the drop, and errors are swallowed so that tidying up
// cannot fail a test.
void TestDatabase::drop(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::Sqlite) {
        QFile::remove(s.file);
        QFile::remove(s.file + QStringLiteral("-wal"));
        QFile::remove(s.file + QStringLiteral("-shm"));
        for (const QString& f : s.attached) QFile::remove(f);
        return;
    }
    try {
        adminConnection().ExecSQL(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.database));
    } catch (...) {}
}

// Gives "host,port" for PostgreSQL, such as "db,5432", and the file path for SQLite. The database
// name is not included.
QString TestDatabase::servidorFor(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::Sqlite) return s.file;
    return s.host + QLatin1Char(',') + QString::number(s.port);
}
