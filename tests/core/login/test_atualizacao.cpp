#include "LoginFixture.h"
#include "core/Atualizacao.h"
#include "core/ufrmLogin.h"
#include "core/ufrmNovasAtualizacoes.h"
#include "core/ufrmPrincipalPai.h"
#include "fakes/FakeHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <map>

namespace {

// Serves installers from memory by address; an address it does not know fails.
class BaixadorFalso : public Atualizacao::Baixador {
public:
    // Keyed by the full address, so an installer is served only for an exact match.
    std::map<QString, QByteArray> arquivos;
    QStringList pedidos;
    bool Baixa(const QString& url, QByteArray& dados,
               const std::function<void(qint64, qint64)>& progresso, QString*) override {
        // Recorded before the lookup, so failed addresses appear too and the tests can check the
        // order of the attempts.
        pedidos << url;
        auto it = arquivos.find(url);
        if (it == arquivos.end()) return false;
        dados = it->second;
        // Reports progress once, already complete, with the same number as received and total.
        progresso(dados.size(), dados.size());
        return true;
    }
};

// One request to start a program, kept so that tests can inspect it without a process being run.
struct Execucao {
    QString programa;
    QStringList argumentos;
    QProcessEnvironment ambiente;
};

} // namespace

class AtualizacaoTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // The downloader is a member of the fixture and is passed by address, so TearDown has to
        // uninstall it before the fixture is destroyed. The same holds for the executor, which
        // captures this.
        Atualizacao::InstalaBaixador(&baixador);
        Atualizacao::InstalaExecutor(
                [this](const QString& p, const QStringList& a, const QProcessEnvironment& e) {
                    // The call is recorded before the result is returned, so a start that fails
                    // still counts in execucoes.
                    execucoes.push_back({p, a, e});
                    return iniciar;
                });
        exec(QStringLiteral(
                "UPDATE segSistema SET dsURL = 'https://downloads.exemplo/ivelo', "
                "dsURLLocal = 'http://interno.exemplo/ivelo' WHERE nmSistema = 'IVELO'"));
        // The clock is set to agora, so a version dated ontem counts as released and one dated a
        // day later does not.
        setClock(agora);
        Local->nmLogin = QStringLiteral("maria");
    }
    void TearDown() override {
        Atualizacao::InstalaBaixador(nullptr);
        Atualizacao::InstalaExecutor({});
        LoginTest::TearDown();
    }
    QDateTime ontem() const { return agora.addDays(-1); }

    BaixadorFalso baixador;
    std::vector<Execucao> execucoes;
    // The executor's answer: false imitates an installer that could not be started.
    bool iniciar = true;
    // The same bytes are served and hashed, so a version registered with Sha256Hex(instalador)
    // passes the digest check.
    const QByteArray instalador = QByteArrayLiteral("MZ instalador de teste");
};

TEST_F(AtualizacaoTest, TheLoginFindsTheNewestActiveReleasedVersion) {
    struct Versao {
        const char* versao;
        bool minima;
        // Days from agora: -1 was released yesterday, 1 comes out tomorrow.
        int diasLancamento;
        bool ativa;
    };
    struct Case {
        const char* name;
        std::vector<Versao> versoes;
        QString encontrada;
        bool obrigatoria;
    };
    const std::vector<Case> cases = {
            {"none registered", {}, {}, false},
            {"only older and the same",
             {{"2.0.8.7", false, -3, true}, {"2.0.8.8", true, -2, true}},
             {},
             false},
            {"optional newer", {{"2.0.8.9", false, -1, true}}, QStringLiteral("2.0.8.9"), false},
            {"optional and a newer mandatory",
             {{"2.0.8.9", false, -2, true}, {"2.0.9.0", true, -1, true}},
             QStringLiteral("2.0.9.0"),
             true},
            {"released in the future is ignored",
             {{"2.0.8.9", false, -1, true}, {"2.0.9.0", true, 1, true}},
             QStringLiteral("2.0.8.9"),
             false},
            {"inactive is ignored", {{"2.0.9.0", true, -1, false}}, {}, false},
            {"parts compare as numbers",
             {{"2.0.10.0", false, -1, true}, {"2.0.9.9", true, -1, true}},
             QStringLiteral("2.0.10.0"),
             false},
    };
    for (const auto& c : cases) {
        // Each case starts with no versions, otherwise rows from the one before could win the
        // search.
        exec(QStringLiteral("DELETE FROM segVersaoSistema"));
        for (const auto& v : c.versoes)
            criaVersao(QString::fromLatin1(v.versao), v.minima, agora.addDays(v.diasLancamento),
                       v.ativa);
        const auto achou = Atualizacao::BuscaAtualizacao(VersaoSistema::Atual());
        // When nothing is found the name becomes an empty string, which is what the cases without
        // an update expect.
        EXPECT_EQ(achou ? achou->nnVersao : QString(), c.encontrada) << c.name;
        if (achou) {
            EXPECT_EQ(achou->flVersaoMinima, c.obrigatoria) << c.name;
        }
    }
}

TEST_F(AtualizacaoTest, AnInactiveSystemOffersNothing) {
    // This version would be offered if the system were active, so only the flag on segSistema can
    // explain the empty results.
    criaVersao(QStringLiteral("2.0.9.0"), true, ontem());
    exec(QStringLiteral("UPDATE segSistema SET flAtiva = 0"));
    EXPECT_FALSE(Atualizacao::BuscaAtualizacao(VersaoSistema::Atual()));
    EXPECT_FALSE(Atualizacao::BuscaUltimaVersao());
}

TEST_F(AtualizacaoTest, AMandatoryVersionIsInstalledWithoutAskingAndTheProgramEnds) {
    criaVersao(QStringLiteral("2.0.8.9"), false, ontem());
    criaVersao(QStringLiteral("2.0.9.0"), true, ontem(), true, Atualizacao::Sha256Hex(instalador));
    // The first address is missing; the second one has the file.
    baixador.arquivos[QStringLiteral("http://interno.exemplo/ivelo_2_0_9_0.exe")] = instalador;
    TfrmLogin frm;
    // Zero removes the wait before a mandatory update, so the test does not have to sit through
    // it.
    frm.EsperaObrigatoriaMs = 0;
    // Starts as the opposite of the expected value, which proves that the call sets it.
    bool obrigatoria = false;
    // False means that the login must not go on with an update under way. The optional case gives
    // false as well, so callers need obrigatoria to tell the two apart.
    EXPECT_FALSE(frm.VerificaAtualizacao(obrigatoria));
    EXPECT_TRUE(obrigatoria);
    EXPECT_EQ(baixador.pedidos,
              QStringList({QStringLiteral("https://downloads.exemplo/ivelo_2_0_9_0.exe"),
                           QStringLiteral("http://interno.exemplo/ivelo_2_0_9_0.exe")}));
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_TRUE(execucoes[0].programa.endsWith(QStringLiteral("/Atualizações/Vlx2090.exe")))
            << execucoes[0].programa.toStdString();
    EXPECT_EQ(execucoes[0].argumentos, QStringList{QStringLiteral("/SILENT")});
    EXPECT_EQ(execucoes[0].ambiente.value(QStringLiteral("IVELO_LOGIN")), QStringLiteral("maria"));
    // The installer is told the parent of the folder that holds the executable, as an absolute
    // path without "..".
    EXPECT_EQ(execucoes[0].ambiente.value(QStringLiteral("IVELO_INSTALL_DIR")),
              QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    // The file must still be on disk, byte for byte as served, when the installer is started.
    QFile f(execucoes[0].programa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), instalador);
    EXPECT_TRUE(Local->AplicacaoEncerrada());
    EXPECT_TRUE(dialogs->messages.empty()) << "no question for a mandatory version";
}

TEST_F(AtualizacaoTest, AnOptionalVersionAsksAndNoKeepsTheRunningOne) {
    criaVersao(QStringLiteral("2.0.8.9"), false, ontem(), true, Atualizacao::Sha256Hex(instalador));
    dialogs->answer(
            mrNo,
            QStringLiteral("Existe uma nova versão deste programa: 2.0.8.9\r\rDESEJA ATUALIZAR?"));
    TfrmLogin frm;
    // Starts true here, so the false below must have been written by the call.
    bool obrigatoria = true;
    EXPECT_FALSE(frm.VerificaAtualizacao(obrigatoria));
    EXPECT_FALSE(obrigatoria) << "the login goes on with the running version";
    // Refusing must stop the update before the first request, not just before the installer runs.
    EXPECT_TRUE(baixador.pedidos.isEmpty());
    EXPECT_FALSE(Local->AplicacaoEncerrada());
}

TEST_F(AtualizacaoTest, ADownloadThatDoesNotMatchItsDigestIsNeverRun) {
    struct Case {
        const char* name;
        QString sha;
        bool registrarArquivo;
        QString mensagem;
    };
    // The first two cases download the file but refuse it: a missing digest is treated like a
    // wrong one. In the third no address has the file, so the message is about the download
    // instead.
    const Case cases[] = {
            {"digest differs", Atualizacao::Sha256Hex("outro arquivo"), true,
             QStringLiteral("não confere")},
            {"no digest registered", QString(), true, QStringLiteral("não confere")},
            {"both addresses fail", Atualizacao::Sha256Hex(instalador), false,
             QStringLiteral("Não foi possível baixar o arquivo de instalação.")},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("DELETE FROM segVersaoSistema"));
        baixador.arquivos.clear();
        criaVersao(QStringLiteral("2.0.9.0"), true, ontem(), true, c.sha);
        if (c.registrarArquivo)
            baixador.arquivos[QStringLiteral("https://downloads.exemplo/ivelo_2_0_9_0.exe")] =
                    instalador;
        const QString arquivo = Atualizacao::ArquivoInstalador(QStringLiteral("Vlx"),
                                                               VersaoSistema::DePartes(2, 0, 9, 0));
        // A file left by an earlier test or case would make the existence check below fail for the
        // wrong reason.
        QFile::remove(arquivo);
        dialogs->answer(mrOk, c.mensagem);
        TfrmLogin frm;
        frm.EsperaObrigatoriaMs = 0;
        bool obrigatoria = false;
        EXPECT_FALSE(frm.VerificaAtualizacao(obrigatoria))
                << c.name << ": the login does not finish";
        EXPECT_TRUE(obrigatoria) << c.name;
        // execucoes is not cleared between cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(execucoes.empty()) << c.name;
        EXPECT_FALSE(QFile::exists(arquivo)) << c.name;
        EXPECT_TRUE(dialogs->messages.back().text.endsWith(QStringLiteral("Endereço: ") +
                                                           Local->PaginaDeSuporte))
                << c.name;
        EXPECT_FALSE(Local->AplicacaoEncerrada()) << c.name;
    }
}

TEST_F(AtualizacaoTest, AnInstallerThatDoesNotStartKeepsTheProgramRunning) {
    iniciar = false;
    criaVersao(QStringLiteral("2.0.9.0"), true, ontem(), true, Atualizacao::Sha256Hex(instalador));
    baixador.arquivos[QStringLiteral("https://downloads.exemplo/ivelo_2_0_9_0.exe")] = instalador;
    dialogs->answer(mrOk, QStringLiteral("Não foi possível iniciar o arquivo de instalação."));
    TfrmLogin frm;
    frm.EsperaObrigatoriaMs = 0;
    bool obrigatoria = false;
    EXPECT_FALSE(frm.VerificaAtualizacao(obrigatoria));
    // One start was attempted and refused. The program must not end in that case, or the user
    // would be left with neither version running.
    EXPECT_EQ(execucoes.size(), 1u);
    EXPECT_FALSE(Local->AplicacaoEncerrada());
}

TEST_F(AtualizacaoTest, TheMinimumVersionRefusesOlderClientsEvenWhenInactive) {
    struct Case {
        const char* name;
        const char* minima;
        bool ativa;
        bool recusa;
    };
    // A null minima registers no version at all. The last case is inactive and still refuses the
    // client: this check ignores the active flag, unlike the search for updates.
    const Case cases[] = {
            {"none registered", nullptr, true, false},
            {"the running one", "2.0.8.8", true, false},
            {"older", "1.9.9.9", true, false},
            {"newer and inactive", "2.1.0.0", false, true},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("DELETE FROM segVersaoSistema"));
        if (c.minima) criaVersao(QString::fromLatin1(c.minima), true, ontem(), c.ativa);
        // An answer is queued only for the case that refuses, since the others are expected to
        // show no dialog.
        if (c.recusa)
            dialogs->answer(
                    mrOk,
                    QStringLiteral("A versão deste aplicativo é inferior à versão mínima exigida"));
        TfrmPrincipalPai w;
        // Set to true before each call, so a false afterwards can only come from the check itself.
        Local->ContinuaAposLogin = true;
        EXPECT_EQ(w.VerificaVersaoMinima(), c.recusa) << c.name;
        EXPECT_EQ(Local->ContinuaAposLogin, !c.recusa) << c.name;
        // The loop does not reset the ended state, so the refusing case is kept last.
        EXPECT_EQ(Local->AplicacaoEncerrada(), c.recusa) << c.name;
    }
}

TEST_F(AtualizacaoTest, ThePeriodicDialogShowsTheVersionAndInstallsIt) {
    criaVersao(QStringLiteral("2.0.9.0"), true, ontem(), true, Atualizacao::Sha256Hex(instalador));
    baixador.arquivos[QStringLiteral("https://downloads.exemplo/ivelo_2_0_9_0.exe")] = instalador;
    TfrmNovasAtualizacoes frm;
    // The version found is handed over before show, because the text in the memo is built from it.
    frm.qry = Atualizacao::BuscaAtualizacao(VersaoSistema::Atual());
    frm.show();
    EXPECT_TRUE(frm.memo->toPlainText().startsWith(
            QStringLiteral("Uma atualização do sistema está disponível (2.0.9.0):")));
    EXPECT_TRUE(frm.flBloqueiaESC);
    frm.btnAtualizarClick();
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_TRUE(execucoes[0].programa.endsWith(QStringLiteral("Vlx2090.exe")));
    EXPECT_TRUE(Local->AplicacaoEncerrada());
}

// The program's own download over HTTP, against a local server.
TEST_F(AtualizacaoTest, DownloadsFromTheSecondAddressWhenTheFirstAnswers404) {
    // Passing nullptr takes the fake away, and the program's own downloader is used again.
    Atualizacao::InstalaBaixador(nullptr);
    struct Case {
        const char* name;
        // Tells whether the response carries a Content-Length. Without one the total is unknown,
        // and the progress bar is expected to be hidden.
        bool comTamanho;
        bool barraVisivel;
    };
    const Case cases[] = {
            {"with a length", true, true},
            {"without a length", false, false},
    };
    for (const auto& c : cases) {
        // New servers for each case, so requestCount starts at zero. The first has no route and
        // answers 404, which makes the download move on to the second.
        fakes::FakeHttpServer principal, alternativo;
        ASSERT_TRUE(principal.listening() && alternativo.listening());
        fakes::FakeResponse r = fakes::FakeResponse::text(instalador);
        r.contentLength = c.comTamanho;
        alternativo.route("GET", QStringLiteral("/ivelo_2_0_9_0.exe"), r);
        // The addresses are written again in each pass because they belong to the servers just
        // created.
        exec(QStringLiteral("UPDATE segSistema SET dsURL = :a, dsURLLocal = :b"),
             {{QStringLiteral("a"), principal.url(QStringLiteral("/ivelo"))},
              {QStringLiteral("b"), alternativo.url(QStringLiteral("/ivelo"))}});
        exec(QStringLiteral("DELETE FROM segVersaoSistema"));
        criaVersao(QStringLiteral("2.0.9.0"), true, ontem(), true,
                   Atualizacao::Sha256Hex(instalador));
        // Drops the start recorded by the previous case, so the size of 1 below belongs to this
        // one.
        execucoes.clear();
        TfrmLogin frm;
        frm.EsperaObrigatoriaMs = 0;
        bool obrigatoria = false;
        EXPECT_FALSE(frm.VerificaAtualizacao(obrigatoria)) << c.name;
        EXPECT_EQ(principal.requestCount(), 1) << c.name;
        ASSERT_EQ(execucoes.size(), 1u) << c.name;
        QFile f(execucoes[0].programa);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll(), instalador) << c.name;
        // The form is never shown, so isVisible would be false in both cases. isVisibleTo tells
        // whether the bar would appear if the form did.
        EXPECT_EQ(frm.ProgressBar1->isVisibleTo(&frm), c.barraVisivel) << c.name;
    }
}

TEST_F(AtualizacaoTest, TheUpdateMenuShowsTheServersErrorLine) {
    Atualizacao::InstalaBaixador(nullptr);
    fakes::FakeHttpServer servidor;
    // With dsURLLocal set to NULL there is no second address to fall back on, so the 404 ends the
    // download.
    exec(QStringLiteral("UPDATE segSistema SET dsURL = :a, dsURLLocal = NULL"),
         {{QStringLiteral("a"), servidor.url(QStringLiteral("/ivelo"))}});
    criaVersao(QStringLiteral("2.0.9.0"), false, ontem(), true, Atualizacao::Sha256Hex(instalador));
    TfrmPrincipalPai w;
    // The answers are queued in the order the dialogs appear: the question, the server's error,
    // then the general failure message.
    dialogs->answer(
            mrYes,
            QStringLiteral("A versão mais nova deste programa é: 2.0.9.0\r\rDESEJA ATUALIZAR?"));
    dialogs->answer(mrOk, QStringLiteral("ERRO: \r\r"));
    dialogs->answer(mrOk, QStringLiteral("Não foi possível baixar o arquivo de instalação."));
    w.InstalarltimaVerso2->trigger();
    // Index 1 is the second dialog, which must carry the HTTP status and not just a fixed text.
    EXPECT_TRUE(dialogs->messages[1].text.contains(QStringLiteral("404")))
            << dialogs->messages[1].text.toStdString();
    EXPECT_TRUE(execucoes.empty());
}
