#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "platform/os/FusoHorario.h"

int main(int argc, char** argv) {
    // The tests run with the time zone set up as the program sets it.
    os::FixaFusoHorarioDoSistema();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // Working folders and settings of the program go to a throw-away home.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ivelo-home-XXXXXX"));
    // The windows open on a common shop screen, 1366 x 768 (the offscreen
    // platform's own is 800 x 600).
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString tela = home.path() + QStringLiteral("/tela.json");
        QFile f(tela);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "Loja", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + tela.toUtf8());
        }
    }
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("IVELO_PROBEADDRESS", "");
    qputenv("IVELO_PUBLICSERVERHOST", "");
    // A key of this run for the secrets the database keeps sealed.
    {
        QByteArray chave(32, Qt::Uninitialized);
        for (char& b : chave) b = char(QRandomGenerator::system()->bounded(256));
        qputenv("IVELO_SECRETSKEY", chave.toHex());
    }
    if (TestDatabase::isPostgres()) {
        qputenv("IVELO_DATABASEUSER",
                qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres")).toUtf8());
        qputenv("IVELO_DATABASEPASSWORD", "");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Óticas Zorvi"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.8.8"));
    ::testing::InitGoogleTest(&argc, argv);
    struct Cleanup : ::testing::Environment {
        void TearDown() override { TestDatabase::cleanup(); }
    };
    ::testing::AddGlobalTestEnvironment(new Cleanup);
    return RUN_ALL_TESTS();
}
