#include "Golden.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString caminho(const QString& pasta, const QString& nome) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/") + pasta + QLatin1Char('/') + nome);
}

} // namespace

void ComparaGolden(const QString& pasta, const QString& nome, const QByteArray& obtido) {
    const QString arquivo = caminho(pasta, nome);
    QFile f(arquivo);
    if (qEnvironmentVariable("IVELO_UPDATE_GOLDEN") == QLatin1String("1")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
        f.write(obtido);
        return;
    }
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filtro =
            teste ? std::string(teste->test_suite_name()) + '.' + teste->name() : std::string("*");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly))
            << "missing reference " << arquivo.toStdString()
            << "; regenerate with: IVELO_UPDATE_GOLDEN=1 IVELO_SOURCE_DIR="
            << qEnvironmentVariable("IVELO_SOURCE_DIR").toStdString() << ' '
            << QCoreApplication::applicationFilePath().toStdString() << " --gtest_filter='"
            << filtro << "'";
    EXPECT_EQ(f.readAll().toStdString(), obtido.toStdString()) << nome.toStdString();
}
