#include "AppStartup.h"
#include "RegisterForms.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/Setup.h"
#include "platform/report/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <cstdio>

namespace ivelo {

namespace {

// Creates (or upgrades) the embedded database and reports the administrator's
// first password when one was generated.
int initDatabase() {
    QString erro;
    db::Connection& c = *DM->ADOConnection1;
    c.setSettings(TGeral::SettingsFor(Local->Servidor, Local->DataBase));
    if (c.settings().engine == db::Engine::Sqlite) QDir().mkpath(QFileInfo(c.settings().file).path());
    try {
        c.Open();
        const database::InstallResult r = database::initialise(c, true);
        if (r.fresh) std::printf("Banco de dados criado: %s\n", qPrintable(c.settings().file.isEmpty() ? c.settings().database : c.settings().file));
        else std::printf("Banco de dados atualizado.\n");
        if (!r.adminLogin.isEmpty()) {
            std::printf("Administrador: %s\n", qPrintable(r.adminLogin));
            if (!r.generatedPassword.isEmpty())
                std::printf("Senha inicial (troque no primeiro acesso): %s\n", qPrintable(r.generatedPassword));
        }
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ivelo: %s\n", qPrintable(exceptionMessage(e)));
        return 1;
    }
}

} // namespace

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ivelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Óticas Zorvi"));
    QApplication::setApplicationVersion(QStringLiteral(IVELO_VERSION));

    QCommandLineParser parser;
    QCommandLineOption initDb(QStringLiteral("init-db"), QStringLiteral("Cria ou atualiza o banco de dados e sai."));
    parser.addOption(initDb);
    QCommandLineOption renderReport(QStringLiteral("render-report"), QStringLiteral("Gera um relatório sem abrir janelas (--data, --pdf, --csv, --xlsx) e sai."), QStringLiteral("layout"));
    parser.addOption(renderReport);
    parser.addHelpOption();
    // "Login=", "Senha=" and "Servidor=" arrive as positional words.
    parser.parse(QApplication::arguments());
    if (parser.isSet(renderReport)) return report::renderCommandLine(QApplication::arguments());

    registerAllForms();
    TDM dm;
    DM = &dm;
    TLocal local;
    Local = &local;

    int rc = 0;
    if (parser.isSet(initDb)) {
        rc = initDatabase();
    } else {
        rc = runMainWindow();
    }
    Local = nullptr;
    DM = nullptr;
    return rc;
}

} // namespace ivelo
