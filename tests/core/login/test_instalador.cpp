// The self-extracting installer the release tool builds, as the updater runs
// it: detached, with "/SILENT" and nobody to answer a question.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an installer the way CPack does: the configured header, then a
// tar.gz holding bin/ivelo.
QString montaInstalador(const QTemporaryDir& dir) {
    QFile modelo(qEnvironmentVariable("IVELO_SOURCE_DIR") +
                 QStringLiteral("/cmake/InstaladorSTGZ.sh.in"));
    if (!modelo.open(QIODevice::ReadOnly)) return {};
    QString cabecalho = QString::fromUtf8(modelo.readAll());
    cabecalho.replace(QStringLiteral("@CPACK_AT_SIGN@"), QStringLiteral("@"));
    cabecalho.replace(QRegularExpression(QStringLiteral("@CPACK_RESOURCE_FILE_LICENSE_CONTENT@")),
                      QStringLiteral("LICENÇA"));
    cabecalho.replace(QRegularExpression(QStringLiteral("@CPACK_[A-Z_]+@")),
                      QStringLiteral("Ivelo"));
    cabecalho.replace(QStringLiteral("###CPACK_HEADER_LENGTH###"),
                      QString::number(cabecalho.count(QLatin1Char('\n')) + 1));

    QDir(dir.path()).mkpath(QStringLiteral("conteudo/bin"));
    QFile programa(dir.filePath(QStringLiteral("conteudo/bin/ivelo")));
    if (!programa.open(QIODevice::WriteOnly)) return {};
    programa.write("versao nova\n");
    programa.close();
    QProcess tar;
    tar.setWorkingDirectory(dir.filePath(QStringLiteral("conteudo")));
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("czf"), dir.filePath(QStringLiteral("pacote.tar.gz")),
               QStringLiteral("bin")});
    if (!tar.waitForFinished() || tar.exitCode() != 0) return {};

    QFile pacote(dir.filePath(QStringLiteral("pacote.tar.gz")));
    QFile instalador(dir.filePath(QStringLiteral("Ivelo_2_0_9_0.exe")));
    if (!pacote.open(QIODevice::ReadOnly) || !instalador.open(QIODevice::WriteOnly)) return {};
    instalador.write(cabecalho.toUtf8());
    instalador.write(pacote.readAll());
    instalador.close();
    instalador.setPermissions(instalador.permissions() | QFileDevice::ExeOwner);
    return instalador.fileName();
}

struct ExecucaoInstalador {
    bool terminou = false;
    int codigo = -1;
};

// Runs the installer with stdin closed, as a detached child has it.
ExecucaoInstalador executa(const QString& instalador, const QStringList& argumentos,
                           const QString& pastaInstalacao, const QString& pastaTrabalho) {
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("IVELO_INSTALL_DIR"), pastaInstalacao);
    p.setProcessEnvironment(amb);
    p.setWorkingDirectory(pastaTrabalho);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/sh"), QStringList{instalador} + argumentos);
    ExecucaoInstalador e;
    // A hang guard, not a measure: the installer used to ask forever.
    e.terminou = p.waitForFinished(60000);
    if (!e.terminou) p.kill();
    e.codigo = p.exitCode();
    return e;
}

} // namespace

TEST(Instalador, SilentInstallsOverTheProgramWithoutAsking) {
    QTemporaryDir dir;
    const QString instalador = montaInstalador(dir);
    ASSERT_FALSE(instalador.isEmpty());
    const QString destino = dir.filePath(QStringLiteral("Ivelo"));
    QDir().mkpath(destino + QStringLiteral("/bin"));
    QFile antigo(destino + QStringLiteral("/bin/ivelo"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("versao antiga\n");
    antigo.close();

    const ExecucaoInstalador e =
            executa(instalador, {QStringLiteral("/SILENT")}, destino, dir.path());
    ASSERT_TRUE(e.terminou);
    EXPECT_EQ(e.codigo, 0);
    QFile novo(destino + QStringLiteral("/bin/ivelo"));
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), QByteArray("versao nova\n"));
}

TEST(Instalador, WithNobodyToAcceptTheLicenceItStopsInsteadOfAskingForever) {
    QTemporaryDir dir;
    const QString instalador = montaInstalador(dir);
    ASSERT_FALSE(instalador.isEmpty());
    const QString destino = dir.filePath(QStringLiteral("Ivelo"));
    const ExecucaoInstalador e = executa(instalador, {}, destino, dir.path());
    ASSERT_TRUE(e.terminou);
    EXPECT_NE(e.codigo, 0);
    // Asked interactively, the installer extracts under the current folder
    // into the package's own subfolder (named "Ivelo" here, as `destino`), or
    // straight into the current folder when told to leave the subfolder out:
    // neither gets the program.
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/bin/ivelo")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bin/ivelo"))));
}
