#include "Setup.h"
#include "Migrations.h"
#include "Procedures.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

namespace database {

namespace {
struct NamedStep {
    QString name;
    InstallStep step;
};
std::vector<NamedStep>& steps() {
    static std::vector<NamedStep> s;
    return s;
}
} // namespace

QStringList attachedSchemas() {
    return {QStringLiteral("dbCorporativo"), QStringLiteral("dbFolha"), QStringLiteral("dbTUVOR"),
            QStringLiteral("dbIBPT")};
}

db::ConnectionSettings sqliteSettings(const QString& file) {
    db::ConnectionSettings s;
    s.engine = db::Engine::Sqlite;
    s.file = file;
    const QFileInfo fi(file);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    for (const QString& schema : attachedSchemas())
        s.attached.insert(schema, base + QLatin1Char('.') + schema + QStringLiteral(".sqlite"));
    return s;
}

void addInstallStep(const QString& name, InstallStep step) {
    for (auto& s : steps())
        if (s.name == name) {
            s.step = std::move(step);
            return;
        }
    steps().push_back({name, std::move(step)});
}

// A statement of the demo data may take a file shipped beside it, written
// {ARQUIVO:folder/name.png}: its bytes are bound in its place, so pictures
// stay files anyone can open and replace.
static void execSeed(db::Connection& conn, const QDir& dir, QString stmt) {
    static const QRegularExpression arquivo(QStringLiteral("\\{ARQUIVO:([^}]+)\\}"));
    db::Params params;
    int n = 0;
    for (QRegularExpressionMatch m = arquivo.match(stmt); m.hasMatch(); m = arquivo.match(stmt)) {
        QFile f(dir.filePath(m.captured(1)));
        if (!f.open(QIODevice::ReadOnly))
            throw db::DbError(db::ErrorKind::Other,
                              QStringLiteral("Arquivo dos dados de demonstração ausente: %1")
                                      .arg(m.captured(1)));
        const QString nome = QStringLiteral("arquivo%1").arg(++n);
        params.ParamByName(nome).Value = f.readAll();
        stmt.replace(m.capturedStart(), m.capturedLength(), QLatin1Char(':') + nome);
    }
    conn.ExecSQL(stmt, params);
}

static void runSeed(db::Connection& conn) {
    QDir dir(QStringLiteral(":/seed"));
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString script = translate(QString::fromUtf8(file.readAll()), conn.engine());
        for (const QString& stmt : db::splitStatements(script)) execSeed(conn, dir, stmt);
    }
}

InstallResult initialise(db::Connection& conn, bool demoData) {
    registerAllProcedures();
    InstallResult result;
    result.fresh = currentVersion(conn) == 0;
    result.applied = migrate(conn);
    result.schema = currentVersion(conn);
    if (!result.fresh) return result;
    db::TransactionGuard tx(conn);
    if (demoData) runSeed(conn);
    for (auto& s : steps()) s.step(conn, result);
    tx.Commit();
    return result;
}

} // namespace database
