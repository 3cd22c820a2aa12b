#pragma once
// Files that leave the system compared byte for byte with a reference in
// tests/data/fiscal. IVELO_UPDATE_GOLDEN=1 writes the reference instead.
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline QString caminhoGolden(const QString& nome) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR")).filePath(QStringLiteral("tests/data/fiscal/") + nome);
}

inline void comparaGolden(const QString& nome, const QByteArray& obtido) {
    const QString caminho = caminhoGolden(nome);
    if (qEnvironmentVariable("IVELO_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
        f.write(obtido);
        return;
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly))
        << "missing reference " << caminho.toStdString()
        << "; regenerate with: IVELO_UPDATE_GOLDEN=1 IVELO_SOURCE_DIR=$PWD build/tests/fiscal/test_fiscal --gtest_filter='*Golden*'";
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), QString::fromUtf8(obtido).toStdString()) << nome.toStdString();
}
