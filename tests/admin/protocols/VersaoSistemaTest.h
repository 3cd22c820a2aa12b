/*
 * Lets the release tool be tested without running its commands. VersaoSistema installs a recording
 * runner and sets the folders through the environment; a test queues answers in the runner, opens
 * the form with abre, then compares the recorded calls and the log. RegistroVersao adds the key of
 * a registered system, so that written versions can be read back. Runner and environment outlive a
 * single test, which is why TearDown resets them.
 */
#pragma once
#include "ProtocoloTest.h"
#include "admin/ExecutorComandos.h"
#include "admin/ufrmCadProtocolo.h"
#include "admin/ufrmCadVersaoSistema.h"
#include "fakes/PythonFakes.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

// Records every command instead of running it and answers from a script
// (success with "ok" when nothing is scripted). The update step calls it from
// its worker thread.
class ExecutorGravador : public ExecutorComandos {
public:
    // Holds copies, so a call can be checked after the caller's own objects are gone.
    struct Chamada {
        ComandoExterno comando;
        QString pasta;
    };
    // The call is recorded before the answer is chosen, so a command scripted to fail is listed
    // too. Answers are used up in order: with one failure queued, the first call fails and the
    // second gets the default "ok".
    ResultadoComando Executa(const ComandoExterno& c, const QString& pasta) override {
        QMutexLocker trava(&m_mutex);
        chamadas.push_back({c, pasta});
        if (!respostas.isEmpty()) return respostas.takeFirst();
        ResultadoComando r;
        r.iniciou = true;
        r.terminouNormal = true;
        r.codigoSaida = 0;
        r.saida = QStringLiteral("ok");
        return r;
    }
    // The mutex is taken only inside Executa, so a test should fill or read these two lists while
    // no command is running.
    std::vector<Chamada> chamadas;
    QList<ResultadoComando> respostas;

private:
    QMutex m_mutex;
};

// A command that started and ended normally but returned codigo; it differs from the default
// answer just in code and output.
inline ResultadoComando falhou(int codigo, const QString& saida) {
    ResultadoComando r;
    r.iniciou = true;
    r.terminouNormal = true;
    r.codigoSaida = codigo;
    r.saida = saida;
    return r;
}

// Sets nothing but the error text and leaves the other members at their defaults, whereas falhou
// marks the command as started and ended.
inline ResultadoComando naoIniciou(const QString& erro) {
    ResultadoComando r;
    r.erro = erro;
    return r;
}

inline ComandoExterno cmd(const QString& programa, const QStringList& argumentos) {
    return ComandoExterno{programa, argumentos};
}

// The release tool with a recording command runner and its own folders.
class VersaoSistema : public ProtocoloTest {
protected:
    void SetUp() override {
        ProtocoloTest::SetUp();
        ExecutorComandos::Instala(&executor);
        // Settings of these tests only; the environment wins over the settings file.
        for (const char* k : {"IVELO_RELEASEINSTALLERCOMMANDS", "IVELO_RELEASEUPDATECOMMANDS",
                              "IVELO_RELEASECOMMITCOMMANDS", "IVELO_RELEASEINSTALLEREXTENSION"})
            qunsetenv(k);
        qputenv("IVELO_RELEASESOURCEFOLDER", "/srv/fontes/ivelo");
        qputenv("IVELO_RELEASEBUILDFOLDER", "/srv/fontes/ivelo/build");
        saida = TGeral::DiretorioAplicacao() + QStringLiteral("Instalador/Output/");
    }
    // The runner is a member of the fixture and dies with it, so it must be uninstalled first.
    // Removing the installer file simply fails when the test created none.
    void TearDown() override {
        ExecutorComandos::Instala(nullptr);
        qunsetenv("IVELO_RELEASESOURCEFOLDER");
        qunsetenv("IVELO_RELEASEBUILDFOLDER");
        QFile::remove(saida + QStringLiteral("Ivelo_2_0_1_15.exe"));
        ProtocoloTest::TearDown();
    }

    // The tool as the systems registration opens it for a new version.
    void abre(TfrmCadVersaoSistema& f, bool incluindo = true) {
        const int partes[] = {2, 0, 1, 15};
        TIntegerEdt* edits[] = {f.edtNnVersao1, f.edtNnVersao2, f.edtNnVersao3, f.edtNnVersao4};
        for (int i = 0; i < 4; ++i) edits[i]->setValor(partes[i]);
        f.edtDtLancamento->setDate(QDate(2024, 5, 2));
        f.medtHrLancamento->setText(QStringLiteral("14:30"));
        f.mmoDsAtualizacao->setPlainText(
                QStringLiteral("- Corrige o caixa\n- Novo relatório de metas\n"));
        // The values are handed over by property name before the form is shown. The key is 0 here
        // unless RegistroVersao has looked up a real one.
        f.setProperty("Incluindo", incluindo);
        f.setProperty("ChaveID", idSistema);
        f.setProperty("nmSistema", QStringLiteral("IVELO"));
        f.show();
    }
    // An empty log gives a list with one empty string, not an empty list.
    QStringList log(TfrmCadVersaoSistema& f) {
        return f.mmoLog->toPlainText().split(QLatin1Char('\n'));
    }
    // A failed ASSERT leaves only this helper, and the test goes on. The file is closed, and so
    // fully written, when f goes out of scope.
    void criaInstalador(const QByteArray& conteudo) {
        QDir().mkpath(saida);
        QFile f(saida + QStringLiteral("Ivelo_2_0_1_15.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    ExecutorGravador executor;
    int idSistema = 0;
    QString saida;
};

// The same, on a registered system whose versions the tool writes.
class RegistroVersao : public VersaoSistema {
protected:
    void SetUp() override {
        VersaoSistema::SetUp();
        // The key is looked up by name; a missing system would give 0, and the assertion then
        // keeps the test body from running.
        idSistema =
                scalar(QStringLiteral("SELECT idSistema FROM segSistema WHERE nmSistema = 'IVELO'"))
                        .toInt();
        ASSERT_GT(idSistema, 0);
    }
    int versoes() {
        return conta(QStringLiteral("segVersaoSistema"), QStringLiteral("idSistema = :s"),
                     {{QStringLiteral("s"), idSistema}});
    }
    // Picks the row by its last part, 15, so other versions of the same system do not get in the
    // way.
    QVariant versao(const QString& coluna) {
        return scalar(
                QStringLiteral("SELECT ") + coluna +
                        QStringLiteral(
                                " FROM segVersaoSistema WHERE idSistema = :s AND nnVersao4 = 15"),
                {{QStringLiteral("s"), idSistema}});
    }
};
