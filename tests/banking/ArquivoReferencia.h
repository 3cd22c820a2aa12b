#pragma once
// Reference files of tests/data/banking: inputs read as they are, outputs
// compared byte for byte. A missing or different reference fails with the
// command that writes it again from what the program produced.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace referencia {

inline QString caminho(const QString& nome) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/banking/") + nome);
}

inline QByteArray le(const QString& nome) {
    QFile f(caminho(nome));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << caminho(nome).toStdString();
        return {};
    }
    return f.readAll();
}

inline void confere(const QString& nome, const QByteArray& produzido) {
    const QString arquivo = caminho(nome);
    if (qEnvironmentVariableIntValue("IVELO_REGENERATE_GOLDEN") == 1) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
        f.write(produzido);
        return;
    }
    QFile f(arquivo);
    const QString refaz =
            QStringLiteral("to write it from this run: IVELO_REGENERATE_GOLDEN=1 "
                           "IVELO_SOURCE_DIR=<source> "
                           "build/tests/banking/test_banking --gtest_filter='%1.%2'")
                    .arg(QLatin1String(::testing::UnitTest::GetInstance()
                                               ->current_test_info()
                                               ->test_suite_name()),
                         QLatin1String(
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly))
            << "missing reference " << arquivo.toStdString() << "; " << refaz.toStdString();
    const QByteArray esperado = f.readAll();
    if (esperado == produzido) return;
    qsizetype i = 0;
    while (i < esperado.size() && i < produzido.size() && esperado.at(i) == produzido.at(i)) ++i;
    ADD_FAILURE() << nome.toStdString() << " differs from byte " << i << " (expected "
                  << esperado.size() << " bytes, got " << produzido.size()
                  << ")\nexpected: " << esperado.mid(i, 60).toStdString()
                  << "\ngot:      " << produzido.mid(i, 60).toStdString() << "\n"
                  << refaz.toStdString();
}

} // namespace referencia
