// The wait form runs its operation to the end under the test responder; the
// cancel dialog's rules around it.
#include "CFeTest.h"
#include "fiscal/manager/ufrmAguardando.h"
#include "fiscal/manager/ufrmCancelamentoCF.h"

#include <QDeadlineTimer>
#include <QTest>

using fakes::FakeResponse;

namespace {

// What the wait form showed when its operation ended.
struct Final {
    // Texts copied out of the labels, not pointers to them: in the CancelamentoCF tests the form
    // comes from a factory as a unique_ptr and the test holds no reference to read it by later.
    QString titulo, mensagem;
    // Both false is the state before any handler has run, which matches neither an accepted nor a
    // refused ending.
    bool aceito = false, recusado = false;
};

// Drives TfrmAguardando from inside its own modal loop: a handler registered with aoMostrar waits,
// copies the final state into `fim` and presses OK, and the test compares `fim` after Executa has
// returned.
class Aguardando : public CFeTest {
protected:
    void SetUp() override {
        CFeTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the next line would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // An emission without confirmation raises a message box of its own ("Erro Emissão de
        // Cupom!"), which these tests do not script.
        dialogs->allowUnscriptedMessages = true;
    }

    // Lets the operation run to its end, notes the final state and presses OK.
    // `durante` runs first, while the operation may still be running.
    void aoMostrar(std::function<void(TfrmAguardando&)> durante = {}) {
        // Must be registered before Executa, which does not return until the form has closed.
        // `durante` is captured by value because the handler runs after aoMostrar has returned.
        dialogs->onModal(QStringLiteral("TfrmAguardando"), [this, durante](QDialog& d) {
            auto& f = static_cast<TfrmAguardando&>(d);
            if (durante) durante(f);
            // An ASSERT failing in there returns from aguardaFim alone, so the click below still
            // follows.
            aguardaFim(f);
            QTest::mouseClick(f.btnOk, Qt::LeftButton);
            return f.result();
        });
    }

    // Returns void because ASSERT_TRUE needs it. A test may also call it from `durante` to see an
    // intermediate ending, as the e-mail retry does.
    void aguardaFim(TfrmAguardando& f) {
        const QDeadlineTimer limite(60000); // a guard against a hang, not a measure
        // The operation and this loop share the thread, so events have to be pumped for the
        // operation to advance. Not being busy is not enough: OK must be enabled too, or the click
        // that follows would do nothing.
        while ((f.Ocupado() || !f.btnOk->isEnabled()) && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Tells the end of the operation from the guard running out; in the second case `fim`
        // keeps its earlier value.
        ASSERT_TRUE(f.btnOk->isEnabled());
        // isHidden looks at the widget's own flag, while isVisible would also depend on the
        // windows around it being shown.
        fim = {f.lblTitulo->text(), f.lblMensagem->text(), !f.imgAccept->isHidden(),
               !f.imgDecline->isHidden()};
    }

    // One item of 150 paid in one instalment of 150. The single item is what the tests announce
    // with qtItens = 1.
    int vendaSimples() {
        const int v = venda(cliente);
        item(v,
             produto(QStringLiteral("1001"), QStringLiteral("Armação"), QStringLiteral("90031100")),
             1, 150);
        pagamento(v, 1, 1, 150);
        return v;
    }

    // Written by aguardaFim within the modal loop and read after it. It keeps the last ending, so
    // a test that loops reads it before the next pass.
    Final fim;
};

TEST_F(Aguardando, EmissaoAteOFim) {
    struct Caso {
        const char* nome;
        QByteArray status;
        QByteArray envio;
        bool emitiu;
        const char* titulo;
        const char* mensagem;
    };
    // The same key is the last one known to the module and the one in the reply that confirms the
    // emission.
    const QString k = chave(77);
    // One success and two failures at different stages: the second case stops at the status,
    // before anything is sent, and the third sends the sale but gets a reply without 06000.
    const Caso casos[] = {
            {"emitido", status(true, true, k), ("06000," + k + ",ok").toUtf8(), true,
             "Cupom Emitido", "Cupom Fiscal Eletrônico emitido com sucesso."},
            {"módulo sem internet", status(true, false), "06000,x", false, "Erro ao emitir",
             "Módulo fiscal sem conexão com a internet"},
            {"sem 06000", status(true, true), "06010,falhou", false, "Erro ao Emitir Cupom",
             "Ocorreu um erro durante o processo de Emissão."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Events refer to their coupon by its id, so they go before the coupons.
        exec(QStringLiteral("DELETE FROM fisEventoCupomFiscal"));
        exec(QStringLiteral("DELETE FROM fisCupomFiscal"));
        rota("GET", QStringLiteral("sat/status"), c.status);
        rota("POST", QStringLiteral("nfce/envia"), c.envio);
        const int v = vendaSimples();
        // Starts at the opposite of the expected value, so the check below fails unless the
        // operation itself wrote the flag.
        Local->flEmitiu = !c.emitiu;
        TfrmAguardando f(nullptr, cliente_cfe());
        // Must equal the number of items in the sale, or the document is refused with "Erro ao
        // listar produtos".
        f.qtItens = 1;
        aoMostrar();
        // Executa opens the form, runs the closure on it and gives back the closure's result once
        // the form is closed.
        const bool r = f.Executa([v](TfrmAguardando& w) { return w.Emitir(v, QString()); });
        EXPECT_EQ(r, c.emitiu);
        EXPECT_EQ(Local->flEmitiu, c.emitiu);
        EXPECT_EQ(fim.titulo.toStdString(), std::string(c.titulo));
        EXPECT_EQ(fim.mensagem.toStdString(), std::string(c.mensagem));
        EXPECT_EQ(fim.aceito, c.emitiu);
        EXPECT_EQ(fim.recusado, !c.emitiu);
        EXPECT_EQ(cupons(v).size(), c.emitiu ? 1 : 0);
    }
}

// Once the request has left, neither OK nor Esc ends the wait.
TEST_F(Aguardando, OkEEscNaoFechamDuranteAOperacao) {
    rota("GET", QStringLiteral("sat/status"), status(true, true));
    FakeResponse lento = FakeResponse::text("07000,ok");
    // Holds the reply back for 400 ms, so that the handler has time to try the ways of closing
    // while the operation is still going on.
    lento.delayMs = 400;
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/cancela"), lento);
    const int v = vendaSimples();
    const int cupom = cupomEmitido(v, 5);
    TfrmAguardando f(nullptr, cliente_cfe());
    aoMostrar([](TfrmAguardando& w) {
        const QDeadlineTimer limite(60000); // a guard against a hang, not a measure
        // This title comes after the status check; trying earlier would meet the phase in which
        // the wait may still be cancelled.
        while (w.lblTitulo->text() != QStringLiteral("Cancelando...") && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(w.btnCancelar->isHidden());
        EXPECT_TRUE(w.Ocupado());
        EXPECT_FALSE(w.btnOk->isEnabled());
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        // A result of 0 means that none of the three attempts finished the dialog. The OK that
        // does close it is pressed by aoMostrar after the reply.
        EXPECT_EQ(w.result(), 0);
    });
    EXPECT_TRUE(f.Executa([v, cupom](TfrmAguardando& w) {
        return w.Cancelar(v, cupom, QStringLiteral("motivo"), QString());
    }));
    EXPECT_TRUE(Local->flCancelou);
    EXPECT_EQ(fim.titulo, QStringLiteral("Cupom Cancelado"));
}

// A silent agent: while its status is awaited nothing has been sent, and
// "Cancelar" or Esc ends the wait at once, with nothing sent.
TEST_F(Aguardando, EsperaPeloAgenteMudoPodeSerCancelada) {
    FakeResponse mudo = FakeResponse::text(status(true, true));
    // Longer than the 60 s of the probe and of the guard, so within the test only the cancellation
    // can end the wait.
    mudo.delayMs = 120000;
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/sat/status"), mudo);
    // A route for the emission exists so that a wrongly sent request would be recorded and caught
    // by the loop over the requests below.
    rota("POST", QStringLiteral("nfce/envia"), "06000,x");
    const std::function<void(TfrmAguardando&)> modos[] = {
            [](TfrmAguardando& w) { QTest::mouseClick(w.btnCancelar, Qt::LeftButton); },
            [](TfrmAguardando& w) { QTest::keyClick(&w, Qt::Key_Escape); },
    };
    for (const auto& cancela : modos) {
        // The handler waits for requestCount to leave 0; requests left from the first pass would
        // end that wait too early.
        agente.clearRequests();
        const int v = vendaSimples();
        Local->flEmitiu = true;
        // Built by hand to give the probe 60 s, so the wait does not run out before it is
        // cancelled.
        TfrmAguardando f(nullptr,
                         std::make_unique<manager::TCFe>(DM->ADOConnection1, servicos(10000, 60)));
        f.qtItens = 1;
        aoMostrar([&](TfrmAguardando& w) {
            const QDeadlineTimer limite(60000); // a guard against a hang, not a measure
            // Both conditions are needed: the button must be on offer, and the agent must already
            // hold the status request, so that a wait in progress is what gets cancelled.
            while ((w.btnCancelar->isHidden() || agente.requestCount() == 0) &&
                   !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_FALSE(w.btnCancelar->isHidden());
            EXPECT_EQ(w.lblTitulo->text(), QStringLiteral("Consultando MFe..."));
            cancela(w);
        });
        EXPECT_FALSE(f.Executa([v](TfrmAguardando& w) { return w.Emitir(v, QString()); }));
        EXPECT_FALSE(Local->flEmitiu);
        EXPECT_EQ(fim.titulo, QStringLiteral("Emissão cancelada"));
        EXPECT_TRUE(fim.mensagem.contains(agente.baseUrl())) << fim.mensagem.toStdString();
        EXPECT_TRUE(f.btnCancelar->isHidden());
        // The status GET may have gone out; a POST would mean that the sale had been sent in spite
        // of the cancellation.
        for (const auto& pedido : agente.requests()) EXPECT_EQ(pedido.method, QByteArray("GET"));
        EXPECT_TRUE(cupons(v).isEmpty());
    }
}

TEST_F(Aguardando, CancelamentoRecusado) {
    rota("GET", QStringLiteral("sat/status"), status(true, true));
    // A code other than 07000 is a refusal. The agent's own words are not shown; the form gives
    // the fixed message about the 30 minutes.
    rota("POST", QStringLiteral("nfce/cancela"), "07002,fora do prazo");
    const int v = vendaSimples();
    const int cupom = cupomEmitido(v, 5);
    Local->flCancelou = true;
    TfrmAguardando f(nullptr, cliente_cfe());
    aoMostrar();
    EXPECT_FALSE(f.Executa([v, cupom](TfrmAguardando& w) {
        return w.Cancelar(v, cupom, QStringLiteral("motivo"), QString());
    }));
    EXPECT_FALSE(Local->flCancelou);
    EXPECT_EQ(fim.titulo, QStringLiteral("Algo deu errado!"));
    EXPECT_EQ(fim.mensagem,
              QStringLiteral("Periodo entre emissão e cancelamento é maior que 30 minutos"));
    // The last two fields stay 1 and 0; a cancelled coupon would read 2 and 1.
    EXPECT_EQ(cupons(v), QStringList{QStringLiteral("5|%1|1|0").arg(chave(5))});
}

TEST_F(Aguardando, NovaTentativaDeEmailVaiAoMesmoEndereco) {
    const int v = vendaSimples();
    cupomEmitido(v, 5);
    rota("POST", QStringLiteral("nfce/email"), "Documento ainda em processamento");
    TfrmAguardando f(nullptr, cliente_cfe());
    aoMostrar([this](TfrmAguardando& w) {
        // Waits for the first failure, because the route may be changed only after that reply was
        // used. aoMostrar then waits a second time, for the retry.
        aguardaFim(w);
        EXPECT_EQ(fim.titulo, QStringLiteral("Erro ao enviar"));
        rota("POST", QStringLiteral("nfce/email"), "OK");
        w.TentarNovamente();
    });
    EXPECT_TRUE(f.Executa([v](TfrmAguardando& w) {
        // The blanks around the address are dropped, and the retry must send the trimmed address
        // again without being given it.
        return w.EnviarEmail(v, QStringLiteral("  maria@exemplo.com "));
    }));
    EXPECT_EQ(fim.titulo, QStringLiteral("Sucesso"));
    const auto pedidos = agente.requests();
    // Exactly one request for each attempt: sending an e-mail does not ask for the status first.
    ASSERT_EQ(pedidos.size(), 2);
    for (const auto& p : pedidos)
        EXPECT_EQ(p.formFields().at(1).second, QStringLiteral("maria@exemplo.com"));
}

// The cancel dialog with the wait form inside it. The dialog gets its wait form from
// CriaAguardando, so the inherited aoMostrar and `fim` serve here as well.
class CancelamentoCF : public Aguardando {
protected:
    // The dialog for a coupon emitted `minutos` before now, shown.
    std::unique_ptr<TfrmCancelamentoCF> dialogo(int minutos) {
        venda_ = vendaSimples();
        // The emission is placed back from Agora, so 30 minutes means a coupon of 09:30:00 seen at
        // 10:00:00.
        cupom = cupomEmitido(venda_, 44, Agora.addSecs(-60 * minutos));
        auto d = std::make_unique<TfrmCancelamentoCF>();
        d->idCupomFiscal = cupom;
        d->idVenda = venda_;
        d->dsEmail = QStringLiteral("maria@exemplo.com");
        // The raw pointer stays good when the unique_ptr is moved to the caller, and the dialog
        // owns the callback that uses it.
        d->CriaAguardando = [this, p = d.get()] {
            return std::make_unique<TfrmAguardando>(p, cliente_cfe());
        };
        d->show();
        return d;
    }
    // `venda_` has the underscore because `venda` is already the helper that creates a sale.
    int venda_ = 0, cupom = 0;
};

TEST_F(CancelamentoCF, LimiteDeTrintaMinutos) {
    struct Caso {
        int minutos;
        bool permitido;
    };
    // The limit is inclusive: 30 minutes still passes and 31 is the first value refused.
    for (const Caso& c : {Caso{0, true}, Caso{30, true}, Caso{31, false}, Caso{120, false}}) {
        SCOPED_TRACE(c.minutos);
        auto d = dialogo(c.minutos);
        EXPECT_EQ(d->btnGravar->isEnabled(), c.permitido);
        EXPECT_EQ(d->lblAviso->isHidden(), c.permitido);
        EXPECT_EQ(d->edtChave->text(), chave(44));
        // The date shown is that of the clock, not of the emission: the coupon of 120 minutes was
        // emitted at 08:00 and the field still reads 10:00:00.
        EXPECT_EQ(d->edtDataEvento->text(), QStringLiteral("10/03/2026 10:00:00"));
        EXPECT_EQ(d->edtEmitente->text(), QStringLiteral("LOJA CENTRO"));
        EXPECT_EQ(d->edtDestinatario->text(), QStringLiteral("Maria das Dores"));
    }
}

TEST_F(CancelamentoCF, MotivoCurtoERecusado) {
    auto d = dialogo(5);
    // One character below the minimum of 50.
    d->mmoMotivo->setPlainText(QStringLiteral("x").repeated(49));
    QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("O motivo deve conter no mínimo 50 caracteres!")));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // The refusal comes before the wait form is opened, and the dialog stays open with its text.
    EXPECT_TRUE(dialogs->modalsShown.empty());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(agente.requestCount(), 0);
}

TEST_F(CancelamentoCF, MotivoComBrancosContaEVaiAparado) {
    rota("GET", QStringLiteral("sat/status"), status(true, true));
    rota("POST", QStringLiteral("nfce/cancela"), "07000,ok");
    auto d = dialogo(10);
    const QString texto = QStringLiteral("Cliente desistiu da compra no balcão da loja");
    d->mmoMotivo->setPlainText(QStringLiteral("   ") + texto + QStringLiteral("   "));
    // The text has 44 characters and the six blanks bring it to 50. The length is taken with the
    // blanks, while the event below stores the text without them.
    ASSERT_EQ(d->mmoMotivo->toPlainText().size(), 50);
    aoMostrar();
    QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_TRUE(d->Cancelou());
    EXPECT_EQ(eventosCupom(cupom).last(), QStringLiteral("2|Cupom fiscal cancelado, motivo: %1|%2")
                                                  .arg(texto)
                                                  .arg(Local->idUsuario));
}

TEST_F(CancelamentoCF, FalhaFechaComOkSemCancelar) {
    rota("GET", QStringLiteral("sat/status"), status(true, false));
    auto d = dialogo(10);
    d->mmoMotivo->setPlainText(QStringLiteral("m").repeated(60));
    aoMostrar();
    QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    // The dialog closes with mrOk on a failure too, so a caller has to ask Cancelou() to know
    // whether the coupon was cancelled.
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_FALSE(d->Cancelou());
    EXPECT_FALSE(Local->flCancelou);
    EXPECT_EQ(fim.mensagem, QStringLiteral("Módulo fiscal sem conexão com a internet"));
    EXPECT_EQ(cupons(venda_), QStringList{QStringLiteral("44|%1|1|0").arg(chave(44))});
}

TEST_F(CancelamentoCF, PrazoVistoDeNovoAoGravar) {
    auto d = dialogo(29);
    ASSERT_TRUE(d->btnGravar->isEnabled());
    // Open at 29 minutes, the dialog allows saving; three minutes later the coupon is 32 minutes
    // old, past the limit of 30.
    setClock(Agora.addSecs(3 * 60));
    // Long enough to pass the length rule, so the refusal can come only from the time limit.
    d->mmoMotivo->setPlainText(QStringLiteral("m").repeated(60));
    d->Gravar();
    EXPECT_FALSE(d->btnGravar->isEnabled());
    EXPECT_FALSE(d->lblAviso->isHidden());
    EXPECT_TRUE(dialogs->modalsShown.empty());
    EXPECT_EQ(agente.requestCount(), 0);
}

} // namespace
