#pragma once
// The imports of the old system's reports: their small files in
// tests/data/importacao, a folder for the error files and a fixed server clock.
#include "IveloTest.h"
#include "TestTexto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ImportacaoTest : public IveloTest {
protected:
    static inline const QDateTime Agora{QDate(2026, 3, 25), QTime(10, 0)};

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        setClock(Agora);
        ASSERT_TRUE(pasta.isValid());
    }

    static QString fixture(const QString& nome) {
        return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
                .filePath(QStringLiteral("tests/data/importacao/") + nome);
    }
    static QByteArray conteudo(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A copy of a fixture without the lines that contain any of `tirar`.
    QString semLinhas(const QString& nome, const QList<QByteArray>& tirar) {
        QList<QByteArray> linhas = conteudo(fixture(nome)).split('\n');
        linhas.removeIf([&tirar](const QByteArray& l) {
            for (const QByteArray& t : tirar)
                if (l.contains(t)) return true;
            return false;
        });
        const QString destino = pasta.filePath(nome);
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(linhas.join('\n'));
        return destino;
    }
    // The error file a run saved in `pasta`, decoded.
    QString arquivoErros(const QString& extensao) {
        return QString::fromLatin1(
                conteudo(pasta.filePath(QStringLiteral("ArquivoErros_25032026100000") + extensao)));
    }

    QTemporaryDir pasta;
};
