#include "AppStartup.h"
#include "platform/ui/Regional.h"
#include "RegisterForms.h"
#include "Smoke.h"
#include "core/DM.h"
#include "core/GeralLogin.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "core/BuildSettings.h"
#include "core/Segredo.h"
#include "core/ufrmPrincipal.h"
#include "database/Release.h"
#include "database/Setup.h"
#include "platform/os/FusoHorario.h"
#include "platform/os/PrivateFiles.h"
#include "platform/report/CommandLine.h"
#include "registrations/ImportaCFOP.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <string_view>

namespace ivelo {

namespace {

// The connection named by "Servidor=" (a section of Config.ini), else the
// server chosen at start-up.
void escolheConexao(const QStringList& argumentos) {
    for (const QString& a : argumentos) {
        if (!a.startsWith(QLatin1String("Servidor="))) continue;
        const QString secao = QStringLiteral("Conexao.") + a.mid(9);
        if (!Local->Ini->SectionExists(secao)) continue;
        Local->Servidor = Local->Ini->ReadString(secao, QStringLiteral("Servidor"));
        Local->DataBase =
                Local->Ini->ReadString(secao, QStringLiteral("Database"), Local->DataBase);
    }
}

// Creates (or upgrades) the database and reports the administrator's first
// password when one was generated.
int initDatabase(const QStringList& argumentos) {
    escolheConexao(argumentos);
    db::Connection& c = *DM->ADOConnection1;
    c.setSettings(TGeral::SettingsFor(Local->Servidor, Local->DataBase));
    // The embedded database's folder, when it is a new one, is its owner's alone.
    if (c.settings().engine == db::Engine::Sqlite)
        os::makePrivatePath(QFileInfo(c.settings().file).absolutePath());
    try {
        c.Open();
        const database::InstallResult r = database::initialise(c, true);
        // The embedded database is the installation's own: it gets its key for
        // sealed secrets here. A shared server's key is set by whoever installs it.
        if (c.settings().engine == db::Engine::Sqlite && Segredo::GaranteChave())
            std::printf("Chave de criptografia gravada em %s\n",
                        qPrintable(BuildSettings::filePath()));
        if (r.fresh)
            std::printf("Banco de dados criado: %s\n",
                        qPrintable(c.settings().file.isEmpty() ? c.settings().database
                                                               : c.settings().file));
        else if (r.applied > 0)
            std::printf("Banco de dados atualizado para o esquema %d (versão %s): %d etapa(s).\n",
                        r.schema, qPrintable(database::programRelease()), r.applied);
        else
            std::printf("O banco de dados já está no esquema %d (versão %s).\n", r.schema,
                        qPrintable(database::programRelease()));
        if (!r.adminLogin.isEmpty()) {
            std::printf("Administrador: %s\n", qPrintable(r.adminLogin));
            if (!r.generatedPassword.isEmpty())
                std::printf("Senha inicial (troque no primeiro acesso): %s\n",
                            qPrintable(r.generatedPassword));
        }
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ivelo: %s\n", qPrintable(exceptionMessage(e)));
        return 1;
    }
}

// Loads the CFOP table from a ";"-separated file (format in
// registrations/ImportaCFOP.h) into a database that --init-db created.
int importaCFOP(const QString& arquivo, const QStringList& argumentos) {
    escolheConexao(argumentos);
    db::Connection& c = *DM->ADOConnection1;
    c.setSettings(TGeral::SettingsFor(Local->Servidor, Local->DataBase));
    // Opening a missing SQLite file would create an empty database.
    if (c.settings().engine == db::Engine::Sqlite && !QFileInfo::exists(c.settings().file)) {
        std::fprintf(stderr,
                     "ivelo: banco de dados não encontrado: %s (crie-o com ivelo --init-db)\n",
                     qPrintable(c.settings().file));
        return 1;
    }
    try {
        c.Open();
        const TResultadoImportacaoCFOP r = ImportaArquivoCFOP(c, arquivo);
        if (!r.Sucesso()) {
            for (const QString& e : r.Erros) std::fprintf(stderr, "%s\n", qPrintable(e));
            std::fprintf(stderr, "Nenhum CFOP foi gravado.\n");
            return 1;
        }
        std::printf("CFOP importados: %d incluídos, %d alterados, %d sem alteração.\n", r.Incluidos,
                    r.Alterados, r.Inalterados);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ivelo: %s\nNenhum CFOP foi gravado.\n",
                     qPrintable(exceptionMessage(e)));
        return 1;
    }
}

// The login road, then the main window until it closes. The window (the
// menus of every subsystem, the toolbar, the notifications) is built only
// once the user got in, so the login shows as soon as the program starts.
int runMainWindow(const QStringList& argumentos) {
    std::unique_ptr<TfrmPrincipalPai> w =
            TfrmPrincipalPai::Inicia(argumentos, [] { return std::make_unique<TfrmPrincipal>(); });
    if (!w || Local->AplicacaoEncerrada()) return Local->CodigoSaida();
    w->showMaximized();
    const int rc = QApplication::exec();
    return Local->AplicacaoEncerrada() ? Local->CodigoSaida() : rc;
}

// Whether the command line asks for a mode that opens no window: those run
// on the offscreen platform, so they work where there is no display (a
// server, an installer, a script over ssh). Fonts and painting still work
// there, which the report renderer needs.
bool modoSemJanela(int argc, char** argv) {
    static const std::string_view modos[] = {
            "--init-db", "--importar-cfop", "--render-report", "--help", "--help-all", "-h", "-?"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        for (const std::string_view m : modos)
            if (a == m || (a.size() > m.size() && a.starts_with(m) && a[m.size()] == '='))
                return true;
    }
    return false;
}

} // namespace

int runApplication(int argc, char** argv) {
    os::FixaFusoHorarioDoSistema();
    if (modoSemJanela(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
    TAplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ivelo"));
    QApplication::setApplicationVersion(database::programRelease());
    QApplication::setWindowIcon(Icones::Programa());
    // The standard dialogs (files, printing) speak the shops' language.
    regional::instalaTraducoesQt();

    QCommandLineParser parser;
    QCommandLineOption initDb(QStringLiteral("init-db"),
                              QStringLiteral("Cria ou atualiza o banco de dados e sai."));
    QCommandLineOption smoke(
            QStringLiteral("smoke"),
            QStringLiteral("Entra com IVELO_SMOKE_LOGIN/IVELO_SMOKE_PASSWORD (senha vencida: troca "
                           "para IVELO_SMOKE_NEWPASSWORD), abre cada formulário do menu, grava uma "
                           "imagem de cada um na pasta e sai."),
            QStringLiteral("pasta"));
    parser.addOption(initDb);
    parser.addOption(smoke);
    QCommandLineOption renderReport(
            QStringLiteral("render-report"),
            QStringLiteral(
                    "Gera um relatório sem abrir janelas (--data, --pdf, --csv, --xlsx) e sai."),
            QStringLiteral("layout"));
    parser.addOption(renderReport);
    QCommandLineOption importarCfop(
            QStringLiteral("importar-cfop"),
            QStringLiteral("Carrega a tabela de CFOP de um arquivo separado por \";\" "
                           "(código;descrição) e sai."),
            QStringLiteral("arquivo"));
    parser.addOption(importarCfop);
    const QCommandLineOption ajuda = parser.addHelpOption();
    // "Login=", "Senha=" and "Servidor=" arrive as positional words.
    parser.parse(QApplication::arguments());
    // parse() leaves "--help" to us; without this it would open the program.
    if (parser.isSet(ajuda)) parser.showHelp(0);
    if (parser.isSet(renderReport)) return report::renderCommandLine(QApplication::arguments());
    const QStringList palavras = parser.positionalArguments();

    registerAllForms();
    registraInstalacaoAdministrador();
    TDM dm;
    DM = &dm;
    TLocal local;
    Local = &local;

    int rc = 0;
    if (parser.isSet(initDb))
        rc = initDatabase(palavras);
    else if (parser.isSet(importarCfop))
        rc = importaCFOP(parser.value(importarCfop), palavras);
    else if (parser.isSet(smoke))
        rc = runSmoke(parser.value(smoke), palavras);
    else
        rc = runMainWindow(palavras);
    Local = nullptr;
    DM = nullptr;
    return rc;
}

} // namespace ivelo
