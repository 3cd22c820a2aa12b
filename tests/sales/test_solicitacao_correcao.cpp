// Correction requests of a sale: filed by the shop, attended or rejected by the
// back office, the requester notified only of a change that was kept.
#include "SalesTest.h"
#include "core/AtendimentoCorrecao.h"
#include "core/ufrmSimples.h"
#include "sales/ufrmCadSolicitacaoCorrecaoVenda.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Sets up a sale and two users: the requester, who is the fixture's own user, and an attendant.
// With different keys, the tests can tell who filed a request from who settled it and who was
// notified.
class SolicitacaoCorrecao : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        idVenda = criaVenda(501);
        idAtendente = criaUsuario(QStringLiteral("ANA RETAGUARDA"), QStringLiteral("ana"));
    }
    // A request of the sale filed by the fixture's user; returns its key.
    int solicita(const QString& texto, int status = 1) {
        // Inserts the row directly, without the form and its checks on the text. The default
        // status 1 is the one the form shows as ABERTO.
        return scalar(QStringLiteral(
                              "INSERT INTO tbgVendaSolicitacao (idVenda, idUsuarioSolicita, "
                              "dtSolicitacao, dsSolicitacao, idStatus) "
                              "VALUES (:v, :u, ivelo_now(), :d, :s) RETURNING idSolicitacao"),
                      {{QStringLiteral("v"), idVenda},
                       {QStringLiteral("u"), idUsuario},
                       {QStringLiteral("d"), texto},
                       {QStringLiteral("s"), status}})
                .toInt();
    }
    // Opens the form in one of two roles. Without a key the shop opens it by sale; with a key the
    // back office opens it by request, and idVenda stays 0. The caller owns the form, which is
    // destroyed with the returned pointer.
    std::unique_ptr<TfrmCadSolicitacaoCorrecaoVenda> abre(int idSolicitacao = 0) {
        auto f = std::make_unique<TfrmCadSolicitacaoCorrecaoVenda>();
        f->idVenda = idSolicitacao > 0 ? 0 : idVenda;
        f->idSolicitacao = idSolicitacao;
        if (idSolicitacao > 0) {
            // The logged-in user is switched before show() and is not switched back. A test that
            // returns to the shop's role afterwards has to restore Local itself.
            Local->idUsuario = idAtendente;
            Local->Nome = QStringLiteral("ANA RETAGUARDA");
        }
        f->show();
        return f;
    }
    // Names the action buttons on screen, in the fixed order of this list. In Qt a child of a
    // hidden window is not visible either, so the result means something only while the form is
    // shown.
    static QStringList visiveis(QWidget* f) {
        QStringList out;
        for (const char* b : {"btnNova", "btnGravar", "btnAtender", "btnRejeitar"})
            if (filho<QPushButton>(f, b)->isVisible()) out << QLatin1String(b);
        return out;
    }
    // Reads the table and not the form, so it shows what was really stored. The tests meet three
    // values: 1 for open, 2 for attended and 3 for rejected.
    QString status(int idSolicitacao) {
        return scalar(QStringLiteral(
                              "SELECT idStatus FROM tbgVendaSolicitacao WHERE idSolicitacao = :s"),
                      {{QStringLiteral("s"), idSolicitacao}})
                .toString();
    }
    // Gives one text per notification, as type/notified user/key, in the order they were written.
    // Request 8 filed by user 5 would read 3/5/8.
    QStringList notificacoes() {
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT idTipoNotificacao, idUsuarioNotifica, idChaveTabela FROM "
                               "proNotificacao ORDER BY idNotificacao"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1/%2/%3")
                            .arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                 r.cell(i, 2).toString());
        return out;
    }
    int idVenda = 0;
    int idAtendente = 0;
};

TEST_F(SolicitacaoCorrecao, ADescriptionNeedsTwentyCharactersAfterTrimming) {
    struct Case {
        const char* name;
        QString texto;
        bool aceita;
    };
    // Blanks around the text make the raw lengths 25 and 23, so counting before trimming would
    // accept both. The refused case has to come first: the row count is expected to go from 0 to
    // 1, and once a request is open btnNova is no longer offered.
    const Case cases[] = {
            {"19 characters",
             QStringLiteral("   ") + QString(19, QLatin1Char('a')) + QStringLiteral("   "), false},
            {"20 characters",
             QStringLiteral("  ") + QString(20, QLatin1Char('b')) + QStringLiteral(" "), true},
    };
    for (const auto& c : cases) {
        auto f = abre();
        EXPECT_EQ(visiveis(f.get()), QStringList{QStringLiteral("btnNova")}) << c.name;
        // Starting a request swaps btnNova for btnGravar and fills in the status and the requester
        // at once, before anything is stored.
        clica(f.get(), "btnNova");
        EXPECT_EQ(visiveis(f.get()), QStringList{QStringLiteral("btnGravar")}) << c.name;
        EXPECT_EQ(filho<QLineEdit>(f.get(), "edtStatusSolicitacao")->text(),
                  QStringLiteral("ABERTO"));
        EXPECT_EQ(filho<QLineEdit>(f.get(), "edtUsuarioSolicita")->text(),
                  QStringLiteral("MARIA VENDEDORA"));
        filho<QPlainTextEdit>(f.get(), "mmoSolicitacao")->setPlainText(c.texto);
        if (c.aceita)
            dialogs->answer(mrOk, QStringLiteral("Solicitação Gravada com Sucesso!"));
        else
            dialogs->answer(mrOk, QStringLiteral("Informe a Descrição da Solicitação!\rLEMBRETE: A "
                                                 "descrição deve conter no Minimo 20 caracteres."));
        clica(f.get(), "btnGravar");
        EXPECT_EQ(dialogs->messages.back().icon, c.aceita ? MsgIcon::Information : MsgIcon::Error)
                << c.name;
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgVendaSolicitacao")), c.aceita ? 1 : 0) << c.name;
        // A refused save must leave the form without a result. QDialog starts at 0, so mrOk
        // appears only after a successful save.
        EXPECT_EQ(f->result(), c.aceita ? int(mrOk) : 0) << c.name;
    }
    // Kept as typed, open, by the user, and nobody is notified of a new request.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsSolicitacao FROM tbgVendaSolicitacao")).toString(),
              cases[1].texto);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuarioSolicita FROM tbgVendaSolicitacao")).toInt(),
              idUsuario);
    EXPECT_EQ(
            status(scalar(QStringLiteral("SELECT idSolicitacao FROM tbgVendaSolicitacao")).toInt()),
            QStringLiteral("1"));
    EXPECT_TRUE(notificacoes().isEmpty());
}

TEST_F(SolicitacaoCorrecao, AnOpenRequestIsShownReadOnlyToTheShop) {
    solicita(QStringLiteral("Trocar o vendedor da venda, por favor"));
    // Opened by sale alone, so the form has to find the open request itself. While one is open the
    // shop gets no button at all, which also keeps it from filing a second.
    auto f = abre();
    EXPECT_TRUE(visiveis(f.get()).isEmpty());
    EXPECT_FALSE(filho<QGroupBox>(f.get(), "gbAtendimento")->isVisible());
    EXPECT_TRUE(filho<QPlainTextEdit>(f.get(), "mmoSolicitacao")->isReadOnly());
    EXPECT_EQ(filho<QLineEdit>(f.get(), "edtStatusSolicitacao")->text(), QStringLiteral("ABERTO"));
}

TEST_F(SolicitacaoCorrecao, AttendingNotifiesTheRequesterAndClosesThatSalesCorrectionWindows) {
    const int s = solicita(QStringLiteral("Trocar o vendedor da venda, por favor"));
    TfrmSimples correcao, outraVenda;
    correcao.show();
    outraVenda.show();
    // Each window is registered under the sale it corrects. The second gets a key 1000 higher, so
    // attending the request must close the first and leave the other open.
    AtendimentoCorrecao::Registra(&correcao, idVenda);
    AtendimentoCorrecao::Registra(&outraVenda, idVenda + 1000);
    auto f = abre(s);
    EXPECT_EQ(visiveis(f.get()),
              (QStringList{QStringLiteral("btnAtender"), QStringLiteral("btnRejeitar")}));
    EXPECT_TRUE(filho<QGroupBox>(f.get(), "gbAtendimento")->isVisible());
    EXPECT_FALSE(filho<QPlainTextEdit>(f.get(), "mmoAtendimento")->isReadOnly());
    // The attendance text is not required.
    dialogs->answer(mrOk, QStringLiteral("Solicitação Atendida com Sucesso!"));
    clica(f.get(), "btnAtender");
    EXPECT_EQ(status(s), QStringLiteral("2"));
    // The untouched text box must be stored as null, not as an empty text.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT dsAtendimento FROM tbgVendaSolicitacao")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuarioAtende FROM tbgVendaSolicitacao")).toInt(),
              idAtendente);
    // Exactly one notification is expected, addressed to the user who filed the request and not to
    // the attendant who is logged in.
    EXPECT_EQ(notificacoes(), QStringList{QStringLiteral("3/%1/%2").arg(idUsuario).arg(s)});
    EXPECT_FALSE(correcao.isVisible());
    EXPECT_TRUE(outraVenda.isVisible());
    EXPECT_FALSE(f->isVisible());
}

TEST_F(SolicitacaoCorrecao, ARejectionNeedsAReasonAndLetsTheShopFileAgain) {
    const int s = solicita(QStringLiteral("Trocar o vendedor da venda, por favor"));
    const QString motivo = QStringLiteral("Vendedor correto já está na venda");
    {
        // The block ends this form's life before the shop opens its own, so the two roles never
        // have a form open together.
        auto f = abre(s);
        auto* mmo = filho<QPlainTextEdit>(f.get(), "mmoAtendimento");
        // Only 12 characters remain once the blanks are trimmed, and the reason is refused. Unlike
        // attending, rejecting does depend on this text.
        mmo->setPlainText(QStringLiteral("   curto demais   "));
        dialogs->answer(mrOk, QStringLiteral("Informe o Motivo da Rejeição da Solicitação!"));
        clica(f.get(), "btnRejeitar");
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
        // The refusal leaves the request open and the form usable, so the second attempt below
        // goes through the same window.
        EXPECT_EQ(status(s), QStringLiteral("1"));
        mmo->setPlainText(motivo);
        dialogs->answer(mrOk, QStringLiteral("Solicitação Rejeitada com Sucesso!"));
        clica(f.get(), "btnRejeitar");
        EXPECT_EQ(status(s), QStringLiteral("3"));
        EXPECT_EQ(notificacoes(), QStringList{QStringLiteral("3/%1/%2").arg(idUsuario).arg(s)});
    }
    // Undoes the switch to the attendant made by abre, so the form opens for the shop's user
    // again.
    Local->idUsuario = idUsuario;
    auto f = abre();
    // A rejected request no longer blocks the sale: btnNova is back, while the form still shows
    // the last request with its reason and the user who rejected it.
    EXPECT_EQ(visiveis(f.get()), QStringList{QStringLiteral("btnNova")});
    EXPECT_TRUE(filho<QGroupBox>(f.get(), "gbAtendimento")->isVisible());
    EXPECT_EQ(filho<QPlainTextEdit>(f.get(), "mmoAtendimento")->toPlainText(), motivo);
    EXPECT_EQ(filho<QLineEdit>(f.get(), "edtUsuarioAtende")->text(),
              QStringLiteral("ANA RETAGUARDA"));
    EXPECT_EQ(filho<QLineEdit>(f.get(), "edtStatusSolicitacao")->text(),
              QStringLiteral("REJEITADO"));
}

TEST_F(SolicitacaoCorrecao, TheRequesterIsNotifiedOnlyOfAChangeThatWasKept) {
    // Settled meanwhile at another workstation: the update refuses, nobody is notified.
    const int s = solicita(QStringLiteral("Trocar o vendedor da venda, por favor"));
    // The form is loaded while the request is still open. The direct update that follows makes
    // what it shows out of date, so the refusal must come from checking the stored status when
    // saving.
    auto f = abre(s);
    exec(QStringLiteral("UPDATE tbgVendaSolicitacao SET idStatus = 3 WHERE idSolicitacao = :s"),
         {{QStringLiteral("s"), s}});
    dialogs->answer(mrOk, QStringLiteral("Erro ao Atender!"));
    clica(f.get(), "btnAtender");
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_TRUE(notificacoes().isEmpty());
    // The rejection made meanwhile must survive; attending may not overwrite 3 with 2.
    EXPECT_EQ(status(s), QStringLiteral("3"));

    // The notification cannot be written: the attendance is not kept either.
    const int s2 = solicita(QStringLiteral("Corrigir a data da venda, por favor"));
    auto g = abre(s2);
    // Without the table the notification's insert fails. That makes the second half of the
    // attendance fail, after the form has loaded normally.
    exec(QStringLiteral("DROP TABLE proNotificacao"));
    // No text is given here, so the test does not depend on the wording of the database error.
    dialogs->answer(mrOk);
    clica(g.get(), "btnAtender");
    // Status 1 and a null attendant show that the request was left as it was: its update and the
    // notification are kept together or not at all.
    EXPECT_EQ(status(s2), QStringLiteral("1"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT idUsuarioAtende FROM tbgVendaSolicitacao WHERE "
                                      "idSolicitacao = :s"),
                       {{QStringLiteral("s"), s2}})
                        .isNull());
    // The window stays open after the failure, whereas a successful attendance closes it.
    EXPECT_TRUE(g->isVisible());
}

} // namespace
