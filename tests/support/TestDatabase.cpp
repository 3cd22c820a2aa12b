#include "TestDatabase.h"
#include "database/Migrations.h"
#include "database/Procedures.h"
#include "database/Setup.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

QAtomicInt g_counter;

QTemporaryDir& workDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ivelo-test-XXXXXX"));
    return dir;
}

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

QString sqliteTemplate() {
    static QString path;
    if (!path.isEmpty()) return path;
    path = workDir().filePath(QStringLiteral("template.sqlite"));
    db::Connection c;
    c.setSettings(database::sqliteSettings(path));
    c.Open();
    database::registerAllProcedures();
    database::migrate(c);
    c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    c.Close();
    return path;
}

QString pgTemplate() {
    static QString name;
    if (!name.isEmpty()) return name;
    const QString tpl = QStringLiteral("ivelo_tpl_") + pid();
    db::Connection admin;
    admin.setSettings(TestDatabase::adminSettings());
    admin.Open();
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + tpl);
    admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + tpl);
    admin.Close();
    db::ConnectionSettings s = TestDatabase::adminSettings();
    s.database = tpl;
    db::Connection c;
    c.setSettings(s);
    c.Open();
    database::registerAllProcedures();
    database::migrate(c);
    c.Close();
    name = tpl;
    return name;
}

} // namespace

void TestDatabase::cleanup() {
    {
        if (!TestDatabase::isPostgres()) return;
        try {
            db::Connection admin;
            admin.setSettings(TestDatabase::adminSettings());
            admin.Open();
            admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ivelo_tpl_") + pid() + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }
}

db::Engine TestDatabase::engine() {
    return qEnvironmentVariable("IVELO_TEST_DB").compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0
               ? db::Engine::Postgres : db::Engine::Sqlite;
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
    const int n = g_counter.fetchAndAddRelaxed(1);
    if (engine() == db::Engine::Sqlite) {
        const QString tpl = sqliteTemplate();
        const QString file = workDir().filePath(QStringLiteral("t%1.sqlite").arg(n));
        const db::ConnectionSettings from = database::sqliteSettings(tpl);
        const db::ConnectionSettings to = database::sqliteSettings(file);
        QFile::remove(file);
        if (!QFile::copy(tpl, file)) throw std::runtime_error("cannot copy the template database");
        for (auto it = from.attached.cbegin(); it != from.attached.cend(); ++it) {
            QFile::remove(to.attached.value(it.key()));
            if (QFile::exists(it.value())) QFile::copy(it.value(), to.attached.value(it.key()));
        }
        return to;
    }
    const QString tpl = pgTemplate();
    const QString name = QStringLiteral("ivelo_t_%1_%2").arg(pid()).arg(n);
    db::Connection admin;
    admin.setSettings(adminSettings());
    admin.Open();
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin.ExecSQL(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
    db::ConnectionSettings s = adminSettings();
    s.database = name;
    return s;
}

db::ConnectionSettings TestDatabase::createEmpty() {
    const int n = g_counter.fetchAndAddRelaxed(1);
    if (engine() == db::Engine::Sqlite)
        return database::sqliteSettings(workDir().filePath(QStringLiteral("e%1.sqlite").arg(n)));
    const QString name = QStringLiteral("ivelo_e_%1_%2").arg(pid()).arg(n);
    db::Connection admin;
    admin.setSettings(adminSettings());
    admin.Open();
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin.ExecSQL(QStringLiteral("CREATE DATABASE ") + name);
    db::ConnectionSettings s = adminSettings();
    s.database = name;
    return s;
}

void TestDatabase::drop(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::Sqlite) {
        QFile::remove(s.file);
        QFile::remove(s.file + QStringLiteral("-wal"));
        QFile::remove(s.file + QStringLiteral("-shm"));
        for (const QString& f : s.attached) QFile::remove(f);
        return;
    }
    try {
        db::Connection admin;
        admin.setSettings(adminSettings());
        admin.Open();
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.database));
    } catch (...) {
    }
}

QString TestDatabase::servidorFor(const db::ConnectionSettings& s) {
    if (s.engine == db::Engine::Sqlite) return s.file;
    return s.host + QLatin1Char(',') + QString::number(s.port);
}
