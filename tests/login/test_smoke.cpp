/*
 * Runs the application binary as a child process and checks by exit code, output and a saved image
 * that an empty database can be set up and logged into. One environment object is passed to each
 * run and edited between them, so the order matters: create the database, log in with a password
 * change, log in with the new password, then fail with a wrong one. The database and the temporary
 * home carry state from one run to the next.
 */
#include "TestDatabase.h"
#include "core/IniFile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Resultado {
    // -1 stands for a run without a normal exit, such as a crash or a timeout, so comparing with 0
    // is enough to detect success.
    int codigo = -1;
    QString saida;
};

Resultado roda(const QStringList& args, const QProcessEnvironment& amb) {
    QProcess p;
    p.setProgram(QStringLiteral(IVELO_APP_BINARY));
    p.setArguments(args);
    p.setProcessEnvironment(amb);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // The limit is in milliseconds, so 300000 gives each run five minutes.
    if (!p.waitForFinished(300000)) {
        p.kill();
        // Waits again after the kill so the child is reaped before the QProcess is destroyed.
        p.waitForFinished();
        return {-1, QStringLiteral("tempo esgotado")};
    }
    // exitCode() is meaningful only after a normal exit, hence the check first. Merged channels
    // put stderr in saida too, so failure messages show both.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

// A fresh install logs in with its administrator, is made to change the
// password, opens every registered form of the menu and saves the window.
TEST(Smoke, FreshInstallLogsInAndOpensTheMainWindow) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ivelo-smoke-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const db::ConnectionSettings banco = TestDatabase::createEmpty();
    // This path must lie under the XDG_DATA_HOME set below. The section suffix Teste matches the
    // Servidor=Teste argument.
    IniFile ini(home.filePath(QStringLiteral("data/Corporativo/Ivelo/Config.ini")));
    ini.WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Servidor"), TestDatabase::servidorFor(banco));
    ini.WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Database"), banco.database);

    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    amb.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // The offscreen platform lets the windows be rendered without a display.
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    amb.insert(QStringLiteral("IVELO_ADMINPASSWORD"), QStringLiteral("Primeira1"));
    amb.insert(QStringLiteral("IVELO_SMOKE_LOGIN"), QStringLiteral("admin"));
    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("Primeira1"));
    amb.insert(QStringLiteral("IVELO_SMOKE_NEWPASSWORD"), QStringLiteral("Segunda22"));

    const Resultado init = roda({QStringLiteral("--init-db"), QStringLiteral("Servidor=Teste")}, amb);
    // ASSERT stops here because the logins need the initialised database.
    ASSERT_EQ(init.codigo, 0) << init.saida.toStdString();
    EXPECT_TRUE(init.saida.contains(QStringLiteral("Administrador: admin"))) << init.saida.toStdString();
    EXPECT_FALSE(init.saida.contains(QStringLiteral("Primeira1"))) << "a password from the settings is never printed";

    const QString png = home.filePath(QStringLiteral("principal.png"));
    const Resultado smoke = roda({QStringLiteral("--smoke"), png, QStringLiteral("Servidor=Teste")}, amb);
    EXPECT_EQ(smoke.codigo, 0) << smoke.saida.toStdString();
    EXPECT_FALSE(QImage(png).isNull());

    // The first password was replaced; the new one logs in without a change.
    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("Segunda22"));
    // amb is reused, so without this removal the run would still be handed Segunda22 as a new
    // password.
    amb.remove(QStringLiteral("IVELO_SMOKE_NEWPASSWORD"));
    const Resultado denovo = roda({QStringLiteral("--smoke"), png, QStringLiteral("Servidor=Teste")}, amb);
    EXPECT_EQ(denovo.codigo, 0) << denovo.saida.toStdString();

    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("errada"));
    EXPECT_NE(roda({QStringLiteral("--smoke"), png, QStringLiteral("Servidor=Teste")}, amb).codigo, 0);
    TestDatabase::drop(banco);
}
