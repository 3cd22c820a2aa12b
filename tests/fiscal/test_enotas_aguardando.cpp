// The eNotas wait form runs its coupon operation to the end under the test
// responder; the coupon cancel dialog's rules around it.
#include "EnotasTest.h"
#include "core/Segredo.h"
#include "fiscal/enotas/CFe_eNotas.h"
#include "fiscal/enotas/ufrmAguardando_ENotas.h"
#include "fiscal/enotas/ufrmCancelamentoCF_ENotas.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

// Drives the wait form and the coupon cancel dialog against a fake gateway and checks their texts,
// pictures, global results and rows. A responder registered before each operation waits for the
// modal form to finish, copies its final state into this struct and presses OK. The tests read
// that copy afterwards, because the form lives only as long as the call that shows it. The cancel
// fixture builds on the emission one: it issues a coupon through the same wait form, moves its
// emission time and then opens the dialog on it.
struct FinalENotas {
    QString titulo, mensagem;
    bool aceito = false, recusado = false;
};

class EnotasAguardandoTest : public EnotasTest {
protected:
    void SetUp() override {
        EnotasTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // sale would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        venda = criaVenda(701);
        linha(venda, QStringLiteral("REF-0001"), QStringLiteral("Armação"), 1, 150, 0,
              QStringLiteral("90031100"));
        pagamento(venda, formaDinheiro, 1, 150);
        // The fixed clock is the "now" from which the cancel tests count the age of a coupon.
        setClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }

    // Lets the operation end, notes what the form shows and presses OK.
    void aoMostrar() {
        // Must be registered before the form is shown: the call that shows it is modal, so only
        // this callback can act while it is open.
        dialogs->onModal(QStringLiteral("TfrmAguardando_ENotas"), [this](QDialog& d) {
            auto& f = static_cast<TfrmAguardando_ENotas&>(d);
            const QDeadlineTimer limite(60000); // a guard against a hang, not a measure
            // Both conditions are needed, the operation finished and OK enabled. The events are
            // pumped here because the form cannot progress while this callback holds the thread.
            // On a timeout the loop just ends and the check below reports it.
            while ((f.Ocupado() || !f.btnOk->isEnabled()) && !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_TRUE(f.btnOk->isEnabled());
            // The order must follow the fields of FinalENotas. isHidden reads the picture's own
            // state, whatever the visibility of its parents.
            fim = {f.lblTitulo->text(), f.lblMensagem->text(), !f.imgAccept->isHidden(),
                   !f.imgDecline->isHidden()};
            QTest::mouseClick(f.btnOk, Qt::LeftButton);
            return f.result();
        });
    }

    // Registers the responder, then runs one emission on a fresh form. The return value is the
    // form's own answer, and what it showed stays in fim after the form is destroyed.
    bool emite() {
        aoMostrar();
        TfrmAguardando_ENotas f(nullptr, config());
        return f.ExecutaEmissao(venda, QString(), gateway.empresaId());
    }

    int venda = 0;
    // Holds the last form only; each run of the responder overwrites it.
    FinalENotas fim;
};

} // namespace

TEST_F(EnotasAguardandoTest, EmissionEndsWithItsTextAndPictureAndTheGlobalResult) {
    struct Caso {
        const char* nome;
        QString status;
        bool emitido;
        QString titulo, mensagem;
    };
    const Caso casos[] = {
            {"autorizado", QStringLiteral("Autorizada"), true, QStringLiteral("Cupom Emitido"),
             QStringLiteral("Cupom Fiscal Eletrônico emitido com sucesso.")},
            {"negado", QStringLiteral("Negada"), false, QStringLiteral("Erro ao Emitir Cupom"),
             QStringLiteral("Erro ao emitir.\rStatus: Negada\rMotivo: Rejeição 778")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases issue the same sale, so each must start with no coupon and no send on record.
        // Events go before coupons because they refer to them by idCupomFiscal.
        exec(QStringLiteral("DELETE FROM fisEventoCupomFiscal"));
        exec(QStringLiteral("DELETE FROM fisEnvioCupomENotas"));
        exec(QStringLiteral("DELETE FROM fisCupomFiscal"));
        // Preset to the opposite of the expected result, so the check passes only if the emission
        // really writes the flag.
        Local->flEmitiu = !c.emitido;
        gateway.proximoEnvio({c.status, QStringLiteral("Rejeição 778"), c.emitido});
        EXPECT_EQ(emite(), c.emitido);
        EXPECT_EQ(Local->flEmitiu, c.emitido);
        EXPECT_EQ(fim.titulo, c.titulo);
        EXPECT_EQ(fim.mensagem, c.mensagem);
        // Exactly one of the two pictures may be showing, accept for an authorised coupon and
        // decline for a refused one.
        EXPECT_EQ(fim.aceito, c.emitido);
        EXPECT_EQ(fim.recusado, !c.emitido);
    }
}

TEST_F(EnotasAguardandoTest,
       ASecondEmissionOfASaleWhoseCouponWasStillProcessingRecordsItWithoutSendingAgain) {
    gateway.proximoEnvio(
            {QStringLiteral("EmProcessoDeAutorizacao"), QStringLiteral("Aguarde"), false});
    EXPECT_FALSE(emite());
    // The form makes up the id itself, so the test has to read it from the send row to address the
    // same coupon at the gateway.
    const QString id =
            scalar(QStringLiteral("SELECT dsIDNota FROM fisEnvioCupomENotas WHERE idVenda = :v"),
                   {{QStringLiteral("v"), venda}})
                    .toString();
    ASSERT_TRUE(id.startsWith(QStringLiteral("CFe-"))) << id.toStdString();
    gateway.mudaStatus(id, QStringLiteral("Autorizada"));
    EXPECT_TRUE(emite());
    EXPECT_EQ(fim.titulo, QStringLiteral("Cupom Emitido"));
    // The second run asked for the status of the first send; a count of 2 would mean a second
    // document for one sale.
    EXPECT_EQ(gateway.envios(), 1);
    EXPECT_EQ(conta(QStringLiteral("fisCupomFiscal"),
                    QStringLiteral("idVenda = :v AND dsIDNota = :n"),
                    {{QStringLiteral("v"), venda}, {QStringLiteral("n"), id}}),
              1);
}

TEST_F(EnotasAguardandoTest, AnIbptFailureEndsInTheDeclinePictureWithItsMessage) {
    // Parameter 51 switches the tax rates from the local table to the on-line service.
    exec(QStringLiteral("UPDATE tbgParametro SET vlBoolean = 1 WHERE idParametro = 51"));
    const int conjunto = scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (TokenIBPT) "
                                               "VALUES (:t) RETURNING idParametrosEmpresa"),
                                {{QStringLiteral("t"), Segredo::Fecha(QStringLiteral("tk"))}})
                                 .toInt();
    // The token reaches the store only through this link; a store without one would not ask the
    // service, and the failure below would never happen.
    exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES "
                        "(:l, :c)"),
         {{QStringLiteral("l"), idLoja}, {QStringLiteral("c"), conjunto}});
    aoMostrar();
    TfrmAguardando_ENotas f(nullptr, config());
    // Set on the form directly, which is why emite() is not used here. The return type is spelled
    // out because a body that only throws would be deduced as void.
    f.ConsultaIBPT = [](const enotas::PedidoIBPT&) -> enotas::ImpostoIBPT {
        throw ivelo::Exception(QStringLiteral("sem resposta"));
    };
    EXPECT_FALSE(f.ExecutaEmissao(venda, QString(), gateway.empresaId()));
    EXPECT_EQ(fim.titulo, QStringLiteral("Erro ao emitir"));
    EXPECT_EQ(fim.mensagem, QStringLiteral("Erro no IBPT: \r\rsem resposta"));
    EXPECT_FALSE(Local->flEmitiu);
    // The rates are fetched before the document goes out, so their failure leaves the gateway
    // untouched.
    EXPECT_EQ(gateway.envios(), 0);
}

// ------------------------------------------------------------ cancel dialog

namespace {

class EnotasCancelamentoTest : public EnotasAguardandoTest {
protected:
    // Issues the sale's coupon, then rewrites dtEmissao so that the coupon has the age the test
    // wants. Returns the coupon's row id.
    int cupomEmitidoAs(const QDateTime& quando) {
        EXPECT_TRUE(emite());
        const int cupom = enotas::TCFe(&conn(), config()).CupomVenda(venda);
        exec(QStringLiteral("UPDATE fisCupomFiscal SET dtEmissao = :d WHERE idCupomFiscal = :c"),
             {{QStringLiteral("d"), quando}, {QStringLiteral("c"), cupom}});
        return cupom;
    }
    // Every field is filled before show(), and the pending events are run so that the tests read
    // the dialog in its settled state.
    void prepara(TfrmCancelamentoCF_ENotas& d, int cupom) {
        d.idCupomFiscal = cupom;
        d.idVenda = venda;
        d.idCupomENotas =
                scalar(QStringLiteral(
                               "SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                       {{QStringLiteral("c"), cupom}})
                        .toString();
        d.dsIdEmpresaENotas = gateway.empresaId();
        d.Config = config();
        d.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(EnotasCancelamentoTest, TheTimeLimitIsThirtyWholeMinutes) {
    struct Caso {
        const char* nome;
        int minutos;
        bool permitido;
    };
    const Caso casos[] = {{"30 minutos", 30, true}, {"31 minutos", 31, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The extra 20 seconds prove that only whole minutes count: issued at 09:29:40 the coupon
        // is 30 min 20 s old and still allowed, at 09:28:40 it is 31 min 20 s old and refused.
        const int cupom = cupomEmitidoAs(
                QDateTime(QDate(2026, 12, 16), QTime(10, 0)).addSecs(-60 * c.minutos - 20));
        TfrmCancelamentoCF_ENotas d;
        prepara(d, cupom);
        EXPECT_EQ(d.btnOK->isEnabled(), c.permitido);
        EXPECT_EQ(d.lblMsg->isHidden(), c.permitido);
        EXPECT_EQ(d.lblDtEvento->text(), QStringLiteral("16/12/2026 10:00:00"));
        // A cancelled coupon no longer counts as the sale's coupon, so the next case can issue the
        // same sale again.
        exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 1"));
        exec(QStringLiteral("DELETE FROM fisEnvioCupomENotas"));
    }
}

TEST_F(EnotasCancelamentoTest,
       TheJustificationIsCountedTrimmedAndTheCancellationRunsBehindTheWaitForm) {
    const int cupom = cupomEmitidoAs(QDateTime(QDate(2026, 12, 16), QTime(9, 50)));
    TfrmCancelamentoCF_ENotas d;
    prepara(d, cupom);
    // 49 letters are one short of the minimum; 50 spaces reach it only if the text is counted
    // untrimmed.
    for (const QString& curto : {QString(49, QLatin1Char('x')), QString(50, QLatin1Char(' '))}) {
        d.mmoJustificativa->setPlainText(curto);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_TRUE(
                dialogs->shown(QStringLiteral("O motivo deve conter no mínimo 50 caracteres!")));
        EXPECT_TRUE(d.isVisible());
    }
    // One character over the limit, taken from the class so that the test follows a change of the
    // maximum.
    d.mmoJustificativa->setPlainText(
            QString(enotas::TCFe::TamanhoMaximoMotivo() + 1, QLatin1Char('y')));
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(dialogs->shown(QStringLiteral("O motivo deve conter no máximo")));

    const QString motivo =
            QStringLiteral("O cliente desistiu da compra e devolveu a armação no mesmo dia");
    d.mmoJustificativa->setPlainText(QStringLiteral("  ") + motivo + QStringLiteral("  "));
    // Registered only now, because the refused clicks above never get as far as the wait form.
    aoMostrar();
    Local->flCancelou = false;
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_TRUE(Local->flCancelou);
    EXPECT_EQ(fim.titulo, QStringLiteral("Cupom Cancelado"));
    // The recorded reason is the trimmed one, without the two spaces typed on either side.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsEvento FROM fisEventoCupomFiscal WHERE idCupomFiscal "
                                    "= :c AND idTipoEvento = 2"),
                     {{QStringLiteral("c"), cupom}})
                      .toString(),
              QStringLiteral("Cupom fiscal cancelado, motivo: ") + motivo);
}

TEST_F(EnotasCancelamentoTest,
       ACancellationRefusedByTheGatewayStillClosesTheDialogWithTheResultFalse) {
    const int cupom = cupomEmitidoAs(QDateTime(QDate(2026, 12, 16), QTime(9, 50)));
    TfrmCancelamentoCF_ENotas d;
    prepara(d, cupom);
    // Only one DELETE of this coupon is answered with error 500.
    gateway.falhaUmaVez("DELETE", QStringLiteral("/nfc-e/") + d.idCupomENotas,
                        fakes::FakeResponse::text("falhou", 500));
    d.mmoJustificativa->setPlainText(QString(60, QLatin1Char('m')));
    aoMostrar();
    Local->flCancelou = true;
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    // mrOk says that the operation ran, not that it succeeded; a caller must read flCancelou for
    // the outcome.
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_FALSE(Local->flCancelou);
    EXPECT_EQ(fim.titulo, QStringLiteral("Erro ao Cancelar"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("ERRO interno do servidor.")));
}
