// The window that waits for the terminal's answer to a card payment: polling
// through the fake agent, the amount compared to the cent, the correction and
// the manual entry writing the payment line.
#include "CFeTest.h"
#include "fiscal/manager/IntegradorPagamento.h"
#include "fiscal/manager/ufrmAguardandoPagamento.h"
#include "platform/ui/NumericEdits.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using fakes::FakeResponse;

namespace {

// Builds a paid reply as name=value fields parted by bars. `valor` goes in as given, which lets
// the tests use both "150,00" and "100.00".
QByteArray pago(const char* valor, int parcelas) {
    return "CodigoAutorizacao=AUT9|Bin=4111|Dono=X|Exp=1230|Inst=Y|Parcelas=" +
           QByteArray::number(parcelas) + "|Cod=9|Nsu=NSU9|ValorPagamento=" + QByteArray(valor) +
           "|IdFila=777";
}

} // namespace

// Polls by hand, without waiting for the window's timer: a test queues replies, calls
// ConsultaPagamento or TimerTick itself, and then reads both the labels and the payment line in
// the database.
class AguardandoPagamento : public CFeTest {
protected:
    void SetUp() override {
        CFeTest::SetUp();
        // A fatal failure in the base SetUp does not stop this one, and the inserts below need the
        // database it prepares.
        if (HasFatalFailure()) return;
        idVenda = venda(cliente);
        const int forma =
                scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                      "idTipoVenda, idTipoForma) "
                                      "VALUES ('CREDITO', 2, 3) RETURNING idFormaPagamento"))
                        .toInt();
        // Three instalments of 50, 150 in all, with no authorisation or NSU yet. This is the state
        // that linhaGravada gives as "3||".
        linha = scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, "
                                      "idFormaPagamento, qtParcela, vlParcela) "
                                      "VALUES (:v, :f, 3, 50) RETURNING idVendaFormaPagamento"),
                       {{QStringLiteral("v"), idVenda}, {QStringLiteral("f"), forma}})
                        .toInt();
        cf = cliente_cfe();
    }
    std::unique_ptr<TfrmAguardandoPagamento> janela() {
        // The window gets the client by reference, so `cf` has to live longer than the windows
        // made here.
        auto f = std::make_unique<TfrmAguardandoPagamento>(*cf);
        f->cdPagamento = 777;
        f->idVendaPagamento = linha;
        f->nnDocumento = QStringLiteral("101");
        f->chAcessoValidador = QStringLiteral("VAL");
        f->CNPJ = QStringLiteral("61099008000141");
        f->dsForma = QStringLiteral("CREDITO");
        f->qtForma = 3;
        f->vlParcela = Currency::fromInt(50);
        // Kept in step with the line in the database: 3 × 50 = 150 is the amount the reply is
        // compared with.
        f->vlForma = Currency::fromInt(150);
        f->IntervaloConsultaMs = 0;
        // Without a pause after the authorisation, the window can close within the short qWait of
        // the first test.
        f->EsperaAutorizadoMs = 0;
        return f;
    }
    // Reads the line back as instalments, authorisation and NSU. COALESCE is needed because
    // joining a NULL would make the whole text NULL, and an untouched line has both codes NULL.
    QString linhaGravada() {
        return scalar(QStringLiteral(
                              "SELECT CAST(qtParcela AS VARCHAR(5)) || '|' || "
                              "COALESCE(cdAutorizacao, '') || '|' || COALESCE(cdNSU, '') "
                              "FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l"),
                      {{QStringLiteral("l"), linha}})
                .toString();
    }
    // Queued replies are used up one by one in the order given, so each poll of a test meets its
    // own answer.
    void envia(const QByteArray& corpo) {
        agente.enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                       FakeResponse::text(corpo));
    }

    // Belongs to the fixture while the windows are locals of the tests, which makes it outlive
    // them.
    std::unique_ptr<manager::TCFe> cf;
    int idVenda = 0, linha = 0;
};

TEST_F(AguardandoPagamento, PaidAmountEqualToTheLineWritesItAndCloses) {
    auto f = janela();
    // An unfinished payment and an error of the agent both count as "not yet": the poll returns
    // false and the next one may still succeed.
    envia("CodigoAutorizacao=|Mensagem=Payment not complete");
    envia("EXCEPTION,falha");
    envia(pago("150,00", 3));
    EXPECT_FALSE(f->ConsultaPagamento());
    EXPECT_FALSE(f->ConsultaPagamento());
    EXPECT_TRUE(f->ConsultaPagamento());
    EXPECT_EQ(QStringLiteral("Pagamento Autorizado"),
              f->findChild<QLabel*>(QStringLiteral("lblStatus"))->text());
    // The closing is left to the event loop, so the result is set only once events have been
    // processed.
    QTest::qWait(50);
    EXPECT_EQ(mrOk, f->result());
    EXPECT_EQ(QStringLiteral("3|AUT9|NSU9"), linhaGravada());
    // One request for each call; after the authorisation the agent is not asked again.
    EXPECT_EQ(3, agente.requestCount());
}

TEST_F(AguardandoPagamento, AReplyThatCannotBeAPaymentIsShownAndLeavesTheLineAsItWas) {
    auto f = janela();
    // This reply has no amount at all and the next has an empty NSU. Either makes it invalid
    // despite the authorisation code, and the status names the field at fault.
    envia("CodigoAutorizacao=AUT9|Parcelas=3|Nsu=NSU9|IdFila=777");
    envia("CodigoAutorizacao=AUT9|Parcelas=3|Nsu=|ValorPagamento=150,00");
    EXPECT_FALSE(f->ConsultaPagamento());
    EXPECT_EQ(manager::integrador::MsgStatusInvalido.arg(QStringLiteral("ValorPagamento")),
              f->findChild<QLabel*>(QStringLiteral("lblStatus"))->text());
    EXPECT_FALSE(f->ConsultaPagamento());
    EXPECT_EQ(manager::integrador::MsgStatusInvalido.arg(QStringLiteral("Nsu")),
              f->findChild<QLabel*>(QStringLiteral("lblStatus"))->text());
    EXPECT_NE(mrOk, f->result());
    // Neither the codes nor the instalments of a partly good reply are stored.
    EXPECT_EQ(QStringLiteral("3||"), linhaGravada());
}

TEST_F(AguardandoPagamento, ManualEntryAppearsAfterSixTicksAndNeedsBothCodes) {
    auto f = janela();
    for (int i = 0; i < 5; ++i) f->TimerTick();
    // The window is never shown in this test, so isVisible would be false whatever the button's
    // state; isVisibleTo tells whether it would appear with the window.
    EXPECT_FALSE(f->btnInformarDados->isVisibleTo(f.get()));
    f->TimerTick();
    EXPECT_TRUE(f->btnInformarDados->isVisibleTo(f.get()));

    f->btnInformarDados->click();
    EXPECT_TRUE(f->flParar);
    EXPECT_TRUE(f->pnlManual->isVisibleTo(f.get()));
    f->edtAutorizacao->setText(QStringLiteral(" A77 "));
    // With the NSU still empty the entry is refused, and the code already typed is not written on
    // its own.
    dialogs->answer(mrOk, QStringLiteral("Informe o código de autorização!"));
    f->btnGravar->click();
    EXPECT_EQ(QStringLiteral("3||"), linhaGravada());
    f->edtNSU->setText(QStringLiteral("N88"));
    dialogs->answer(mrOk, QStringLiteral("Alteração efetuada com sucesso!"));
    f->btnGravar->click();
    dialogs->verifyConsumed();
    // The authorisation typed as " A77 " is stored without its blanks.
    EXPECT_EQ(QStringLiteral("3|A77|N88"), linhaGravada());
    EXPECT_EQ(mrOk, f->result());
}

TEST_F(AguardandoPagamento, MismatchIsCorrectedOnlyIntoEqualInstalmentsOfThePaidAmount) {
    auto f = janela();
    // Two instalments adding up to 100 against the 150 of the line. The poll returns true, because
    // the answer is final, but nothing is written until the user corrects the amount.
    envia(pago("100.00", 2));
    EXPECT_TRUE(f->ConsultaPagamento());
    EXPECT_EQ(QStringLiteral("Pagamento Inferior"),
              f->findChild<QLabel*>(QStringLiteral("lblStatus"))->text());
    EXPECT_TRUE(f->pnlComparacao->isVisibleTo(f.get()));

    struct Caso {
        const char* nome;
        int parcelas;
        double valor;
        const char* mensagem;
    };
    // Three instalments of 33.33 give 99.99, not 100; two of 75 split evenly, but their 150 is not
    // the amount paid.
    const Caso casos[] = {
            {"zero instalments", 0, 100, "Quantidade de parcelas não pode ser ZERO!"},
            {"does not split into cents", 3, 100,
             "Verifique a quantidade de parcelas e o valor total informado!"},
            {"value other than the paid one", 2, 150, "Realize o acerto do valor!"},
    };
    // One window serves all the cases: a refused correction leaves both the window and the line
    // ready for another attempt.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f->iedtParcInformadas->setValor(c.parcelas);
        f->fedtValorInformado->setValor(c.valor);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        f->btnCorrigir->click();
        dialogs->verifyConsumed();
        EXPECT_EQ(QStringLiteral("3||"), linhaGravada());
    }
    f->iedtParcInformadas->setValor(2);
    f->fedtValorInformado->setValor(100);
    dialogs->answer(mrOk, QStringLiteral("Alteração efetuada com sucesso!"));
    f->btnCorrigir->click();
    dialogs->verifyConsumed();
    // The instalments come from the correction, the two codes from the terminal's reply.
    EXPECT_EQ(QStringLiteral("2|AUT9|NSU9"), linhaGravada());
    // The line holds the value of one instalment, 100 / 2 = 50, not the total.
    EXPECT_EQ(Currency::fromInt(50),
              Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlParcela FROM tbgVendaFormaPagamento WHERE "
                                            "idVendaFormaPagamento = :l"),
                             {{QStringLiteral("l"), linha}})));
}
