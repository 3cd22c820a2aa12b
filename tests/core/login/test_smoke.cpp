/*
 * Drives the program through a whole first use: it prepares an empty database and a Config.ini,
 * runs --init-db, then runs --smoke three times with different passwords. The runs share the home
 * folder, the database and the environment object amb, which is edited between them. Their order
 * matters, because the password changed in the first smoke run is the one the second logs in with.
 */
#include "Programa.h"
#include "TestDatabase.h"
#include "core/IniFile.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using programa::Resultado;
using programa::roda;

// A fresh install logs in with its administrator, is made to change the
// password, opens every registered form of the menu and saves the window.
TEST(Smoke, FreshInstallLogsInAndOpensTheMainWindow) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ivelo-smoke-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const db::ConnectionSettings banco = TestDatabase::createEmpty();
    // The settings go into the temporary home before any run. The section ends in Teste, the name
    // that the argument Servidor=Teste passes to the runs below.
    IniFile ini(home.filePath(QStringLiteral("data/Corporativo/Ivelo/Config.ini")));
    ini.WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Servidor"),
                    TestDatabase::servidorFor(banco));
    ini.WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Database"), banco.database);

    QProcessEnvironment amb = programa::ambiente(home);
    amb.insert(QStringLiteral("IVELO_ADMINPASSWORD"), QStringLiteral("Primeira1"));
    amb.insert(QStringLiteral("IVELO_SMOKE_LOGIN"), QStringLiteral("admin"));
    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("Primeira1"));
    amb.insert(QStringLiteral("IVELO_SMOKE_NEWPASSWORD"), QStringLiteral("Segunda22"));

    // This run comes first because the smoke login needs the administrator it creates, with the
    // password taken from IVELO_ADMINPASSWORD.
    const Resultado init =
            roda({QStringLiteral("--init-db"), QStringLiteral("Servidor=Teste")}, amb);
    ASSERT_EQ(init.codigo, 0) << init.saida.toStdString();
    EXPECT_TRUE(init.saida.contains(QStringLiteral("Administrador: admin")))
            << init.saida.toStdString();
    EXPECT_FALSE(init.saida.contains(QStringLiteral("Primeira1")))
            << "a password from the settings is never printed";

    const QString pasta = home.filePath(QStringLiteral("imagens"));
    const Resultado smoke =
            roda({QStringLiteral("--smoke"), pasta, QStringLiteral("Servidor=Teste")}, amb);
    EXPECT_EQ(smoke.codigo, 0) << smoke.saida.toStdString();
    // One picture after the login and one per form it opened, each a readable image.
    const QRegularExpressionMatch abertos =
            QRegularExpression(QStringLiteral("Formulários abertos: (\\d+)")).match(smoke.saida);
    // Stops here when the line is missing, since captured(1) would then be empty and read as 0
    // forms.
    ASSERT_TRUE(abertos.hasMatch()) << smoke.saida.toStdString();
    const QStringList imagens =
            QDir(pasta).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // Without this check a run that opened no form would pass the next one, with a single picture
    // for 0 + 1.
    EXPECT_GT(abertos.captured(1).toInt(), 0);
    // The extra picture is 00-principal.png, taken after the login: 12 forms opened would mean 13
    // files.
    EXPECT_EQ(imagens.size(), abertos.captured(1).toInt() + 1)
            << imagens.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(imagens.contains(QStringLiteral("00-principal.png")));
    // QImage is null when a file can't be decoded, so an empty or cut-off picture fails here.
    for (const QString& i : imagens)
        EXPECT_FALSE(QImage(QDir(pasta).filePath(i)).isNull()) << i.toStdString();

    // The first password was replaced; the new one logs in without a change.
    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("Segunda22"));
    amb.remove(QStringLiteral("IVELO_SMOKE_NEWPASSWORD"));
    const Resultado denovo =
            roda({QStringLiteral("--smoke"), pasta, QStringLiteral("Servidor=Teste")}, amb);
    EXPECT_EQ(denovo.codigo, 0) << denovo.saida.toStdString();

    // A wrong password has to end in a non-zero exit code; otherwise the successful runs above
    // would say nothing about the login.
    amb.insert(QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("errada"));
    EXPECT_NE(
            roda({QStringLiteral("--smoke"), pasta, QStringLiteral("Servidor=Teste")}, amb).codigo,
            0);
    TestDatabase::drop(banco);
}
