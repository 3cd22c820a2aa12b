// The card-payment integrator through the fake local agent: the messages'
// fields as the agent receives them, the fiscal answers of a sale for the
// coupon actually issued, and the monitor of pending answers.
#include "CFeTest.h"
#include "fiscal/manager/ufrmAguardando.h"
#include "fiscal/manager/ufrmMonitoramentoCuponsPendentes.h"

#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using fakes::FakeResponse;

namespace {

// Turns the pairs into "name=value" texts, so that one comparison covers names, values and order
// and a failure prints readable fields.
QStringList camposRecebidos(const QList<QPair<QString, QString>>& campos) {
    QStringList l;
    for (const auto& [k, v] : campos) l << k + QLatin1Char('=') + v;
    return l;
}

// The lines end in CR LF, and the fiscal answer must carry them joined with nothing between: "LOJA
// CENTROCUPOM 000101TOTAL 350,00".
const QByteArray TextoCupom = "LOJA CENTRO\r\nCUPOM 000101\r\nTOTAL 350,00";

} // namespace

// The fixture builds one sale with two coupons, number 100 cancelled and 101 issued, and two card
// payments of 175 each, which add up to the 350 on the coupon text. Both payments start without a
// fiscal answer, and each test adds the answers it needs. The print route is set here, while each
// test decides how the agent replies to what is sent.
class Integrador : public CFeTest {
protected:
    void SetUp() override {
        CFeTest::SetUp();
        if (HasFatalFailure()) return;
        // An optional tells a variable that was not set from one set to an empty value, so
        // TearDown can put back exactly what was there.
        m_validador = qEnvironmentVariableIsSet("IVELO_PAYMENTVALIDATORKEY")
                              ? std::optional(qgetenv("IVELO_PAYMENTVALIDATORKEY"))
                              : std::nullopt;
        // A fixed validator key, because the fiscal answer test compares the whole field that
        // carries it.
        qputenv("IVELO_PAYMENTVALIDATORKEY", "0c8f0c5c-6d6a-4f4e-9a53-2d3b1f0e7a11");
        exec(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = 'MARIA DA SILVA' WHERE idPessoa = :p"),
             {{QStringLiteral("p"), cliente}});
        // The sale must exist before the coupons and before cartao, which reads idVenda from the
        // member and does not take it as an argument.
        idVenda = venda(cliente);
        // A coupon cancelled, then the coupon issued.
        cancelado = cupomEmitido(idVenda, 100);
        exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 1 WHERE idCupomFiscal = :c"),
             {{QStringLiteral("c"), cancelado}});
        emitido = cupomEmitido(idVenda, 101);
        // Brand, network, queue id, NSU and authorisation differ between the two cards, so a
        // message built from the wrong payment cannot match. The network names are in mixed case,
        // while the message is expected to carry them in capitals.
        visa = cartao(QStringLiteral("Visa"), QStringLiteral("Rede Um"), 5321,
                      QStringLiteral("NSU1"), QStringLiteral("AUT1"));
        master = cartao(QStringLiteral("Mastercard"), QStringLiteral("Rede Dois"), 5322,
                        QStringLiteral("NSU2"), QStringLiteral("AUT2"));
        // A route is a standing reply that serves repeated requests until another one is set for
        // the same path. The queued replies in the first test serve one request each.
        agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"),
                     FakeResponse::text(TextoCupom));
    }
    void TearDown() override {
        // The variable is process-wide, so its earlier state is restored here, including the state
        // of not being set.
        if (m_validador)
            qputenv("IVELO_PAYMENTVALIDATORKEY", *m_validador);
        else
            qunsetenv("IVELO_PAYMENTVALIDATORKEY");
        CFeTest::TearDown();
    }

    // A card payment line announced to the integrator under queue id `fila`.
    int cartao(const QString& bandeira, const QString& rede, int fila, const QString& nsu,
               const QString& autorizacao) {
        // The brand is looked up and not inserted, so the name passed must match one already in
        // finBandeira, letter for letter.
        const int b =
                scalar(QStringLiteral("SELECT idBandeira FROM finBandeira WHERE nmBandeira = :n"),
                       {{QStringLiteral("n"), bandeira}})
                        .toInt();
        const int forma =
                scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                      "idTipoVenda, idTipoForma, idBandeira) "
                                      "VALUES ('CARTAO', 2, 3, :b) RETURNING idFormaPagamento"),
                       {{QStringLiteral("b"), b}})
                        .toInt();
        const int r = scalar(QStringLiteral("INSERT INTO finRede (cdRede, nmRede) VALUES ('1', :n) "
                                            "RETURNING idRede"),
                             {{QStringLiteral("n"), rede}})
                              .toInt();
        // The payment line reaches its network through the terminal. Both calls insert the same
        // codes 'M' and '1', so the ids returned by the inserts are what keep the two apart.
        const int m = scalar(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, idLoja, "
                                            "idRede) VALUES ('M', :l, :r) RETURNING idMaquineta"),
                             {{QStringLiteral("l"), loja}, {QStringLiteral("r"), r}})
                              .toInt();
        // One instalment of 175, half of the sale.
        const int linha =
                scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, "
                                      "idFormaPagamento, qtParcela, vlParcela, idMaquineta, "
                                      "cdNSU, cdAutorizacao) VALUES (:v, :f, 1, 175, :m, :n, :a) "
                                      "RETURNING idVendaFormaPagamento"),
                       {{QStringLiteral("v"), idVenda},
                        {QStringLiteral("f"), forma},
                        {QStringLiteral("m"), m},
                        {QStringLiteral("n"), nsu},
                        {QStringLiteral("a"), autorizacao}})
                        .toInt();
        // The id returned is that of the announcement row, not of the payment line and not the
        // queue id. respondido and the final query of the fiscal answer test rely on this.
        return scalar(QStringLiteral("INSERT INTO fisEnvioPagamento (idVendaFormaPagamento, "
                                     "cdPagamento, nnDocumento) VALUES (:l, :f, '101') "
                                     "RETURNING idEnvioPagamento"),
                      {{QStringLiteral("l"), linha}, {QStringLiteral("f"), fila}})
                .toInt();
    }
    // An answer belongs to a pair of announcement and coupon. This is what lets a payment count as
    // answered for the cancelled coupon and still be pending for the issued one.
    void respondido(int envio, int cupom) {
        exec(QStringLiteral("INSERT INTO fisRespostaFiscal (nnProtocolo, cdRetorno, idCupomFiscal, "
                            "idEnvioPagamento) VALUES ('1', '0', :c, :e)"),
             {{QStringLiteral("c"), cupom}, {QStringLiteral("e"), envio}});
    }
    // Counts sends alone: the agent also records the GET that fetches the coupon text, which would
    // otherwise raise the totals.
    QList<fakes::HttpRequestRecord> envios() {
        QList<fakes::HttpRequestRecord> l;
        for (const auto& r : agente.requests())
            if (r.method == "POST" && r.path == QStringLiteral("/ManagerAPIWeb/nfce/envia")) l << r;
        return l;
    }

    // visa and master hold announcement ids from the database. The queue ids the agent knows are
    // 5321 and 5322.
    int idVenda = 0, cancelado = 0, emitido = 0, visa = 0, master = 0;

private:
    std::optional<QByteArray> m_validador;
};

TEST_F(Integrador, AnnounceAndStatusReachTheAgentWithTheirFields) {
    auto cf = cliente_cfe();
    // The reply must be queued before the call that uses it. The 777 in its IdPagamento field is
    // the value EnviarPagamento returns below.
    agente.enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                   FakeResponse::text("1,EnviarPagamento,IdPagamento=777|ok"));
    Currency valor;
    // Without a parsed amount the comparison of fields would mean nothing, so the test stops here
    // if parsing fails.
    ASSERT_TRUE(Currency::parse(QStringLiteral("350"), valor));
    EXPECT_EQ(777, cf->EnviarPagamento(idVenda, false, valor, QStringLiteral("101"),
                                       QStringLiteral("VAL"), QStringLiteral("REQ"),
                                       QStringLiteral("10"), QStringLiteral("POS"),
                                       QStringLiteral("61099008000141"), QStringLiteral("0"), 1));
    // The two amounts are written differently: the ICMS base "0" goes out as "0.00" with a point,
    // the sale total as "350,00" with a comma. The last argument, 1, becomes OrigemPagamento.
    EXPECT_EQ(QStringList(
                      {QStringLiteral("formato=tx2"), QStringLiteral("Interface=EnviarPagamento"),
                       QStringLiteral("NumeroDocumento=101"),
                       QStringLiteral("ChaveAcessoValidador=VAL"),
                       QStringLiteral("ChaveRequisicao=REQ"), QStringLiteral("Estabelecimento=10"),
                       QStringLiteral("SerialPOS=POS"), QStringLiteral("CNPJ=61099008000141"),
                       QStringLiteral("IcmsBase=0.00"), QStringLiteral("ValorTotalVenda=350,00"),
                       QStringLiteral("HabilitarMultiplosPagamentos=false"),
                       QStringLiteral("HabilitarControleAntiFraude=false"),
                       QStringLiteral("CodigoMoeda=BRL"), QStringLiteral("EmitirCupomNFCE=false"),
                       QStringLiteral("OrigemPagamento=1")}),
              camposRecebidos(agente.lastRequest().formFields()));

    // An empty authorisation with only a message means the payment is not finished. The caller
    // gets an empty text and no exception, so it can ask again.
    agente.enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                   FakeResponse::text("CodigoAutorizacao=|Mensagem=not complete"));
    EXPECT_EQ(QString(),
              cf->VerificaStatusPagamento(777, QStringLiteral("101"), QStringLiteral("VAL"),
                                          QStringLiteral("61099008000141")));
    // The order is not that of the announcement: the document comes before the interface here, and
    // the queue field is spelt idFila, while the fiscal answer uses IdFila.
    EXPECT_EQ(QStringList({QStringLiteral("formato=tx2"), QStringLiteral("NumeroDocumento=101"),
                           QStringLiteral("Interface=VerificarStatusValidador"),
                           QStringLiteral("ChaveAcessoValidador=VAL"), QStringLiteral("idFila=777"),
                           QStringLiteral("CNPJ=61099008000141")}),
              camposRecebidos(agente.lastRequest().formFields()));

    fakes::FakeResponse fora;
    // The connection is closed without a reply, which stands for an agent that is not running.
    fora.dropWithoutAnswer = true;
    agente.enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"), fora);
    try {
        cf->VerificaStatusPagamento(777, QStringLiteral("101"), QStringLiteral("VAL"),
                                    QStringLiteral("61099008000141"));
        // Reached only if the call returned normally. An agent that does not reply must not look
        // like an unpaid status.
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        // what() gives bytes, so they are decoded as UTF-8 before being compared with the QString
        // message.
        EXPECT_EQ(manager::MsgAgenteParado, QString::fromUtf8(e.what()));
    }
}

TEST_F(Integrador, FiscalAnswersGoForTheIssuedCouponAndOnlyForUnansweredPayments) {
    respondido(visa, emitido);     // already answered for the coupon issued
    respondido(master, cancelado); // answered only for the cancelled coupon: still pending
    // The reply carries the protocol before the comma and the code after "Retorno=". Both are
    // looked for in the database further down.
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                 FakeResponse::text("998877,Retorno=0000|Resposta recebida"));
    TfrmAguardando f(nullptr, cliente_cfe());
    // The form is used without being shown, since sending depends on the sale id and the client
    // alone.
    EXPECT_TRUE(f.EnviarRespostaFiscal(idVenda));

    const auto e = envios();
    // Two payments minus the one already answered leaves one send. The ASSERT protects the use of
    // first() below.
    ASSERT_EQ(1, e.size());
    // The values must be those of the second card: queue id 5322, NSU2 and AUT2, with brand and
    // network in capitals. The key and document number are those of coupon 101, not of the
    // cancelled 100, and the printed text arrives without line breaks inside a CDATA section.
    EXPECT_EQ(
            QStringList(
                    {QStringLiteral("formato=tx2"), QStringLiteral("Interface=RespostaFiscal"),
                     QStringLiteral("NumeroDocumento=101"),
                     QStringLiteral("ChaveAcessoValidador=0c8f0c5c-6d6a-4f4e-9a53-2d3b1f0e7a11"),
                     QStringLiteral("IdFila=5322"), QStringLiteral("ChaveAcesso=") + chave(101),
                     QStringLiteral("NSU=NSU2"), QStringLiteral("NumeroAprovacao=AUT2"),
                     QStringLiteral("Bandeira=MASTERCARD"), QStringLiteral("Adquirente=REDE DOIS"),
                     QStringLiteral("CNPJ=61099008000141"),
                     QStringLiteral(
                             "ImpressaoFiscal=<![CDATA[ LOJA CENTROCUPOM 000101TOTAL 350,00 ]]>")}),
            camposRecebidos(e.first().formFields()));
    // The text is fetched before anything is sent, because it becomes the ImpressaoFiscal field.
    // That makes the print call the first request recorded.
    const auto imprime = agente.requests().first();
    EXPECT_EQ(chave(101), imprime.query.queryItemValue(QStringLiteral("ChaveNota")));
    EXPECT_EQ(QStringLiteral("Texto"),
              imprime.query.queryItemValue(QStringLiteral("ModoImpressao")));

    // The payment now has two rows, one for each coupon, so the query names both ids to read the
    // new one. Protocol 998877 and code 0000 are joined with a bar to check them in one value.
    EXPECT_EQ(QStringLiteral("998877|0000"),
              scalar(QStringLiteral("SELECT nnProtocolo || '|' || cdRetorno FROM fisRespostaFiscal "
                                    "WHERE idEnvioPagamento = :e AND idCupomFiscal = :c"),
                     {{QStringLiteral("e"), master}, {QStringLiteral("c"), emitido}})
                      .toString());
    // Nothing left to answer: a second run sends nothing.
    EXPECT_TRUE(f.EnviarRespostaFiscal(idVenda));
    // The count is still 1 because the row just recorded takes the last payment out of the pending
    // ones, and having nothing to send still counts as success.
    EXPECT_EQ(1, envios().size());
}

TEST_F(Integrador, RefusedAnswerRecordsNothingAndAnAgentAwayIsAnError) {
    // The refusal comes back as an ordinary reply, so it has to be recognised by its text.
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                 FakeResponse::text("EXCEPTION,Erro,Uma resposta OK já existe"));
    TfrmAguardando f(nullptr, cliente_cfe());
    EXPECT_FALSE(f.EnviarRespostaFiscal(idVenda));
    // Both payments are unanswered at the start and both are sent: a refusal of the first does not
    // stop the second.
    EXPECT_EQ(2, envios().size());
    // No row may be written for a refusal, because a row would make the payment look answered and
    // it would not be sent again.
    EXPECT_EQ(0, contaLinhas(QStringLiteral("fisRespostaFiscal")));

    // This replaces the print route from SetUp. The exception text must not be taken for a coupon
    // and sent on; it ends the run with an exception, unlike a refusal, which returns false.
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"),
                 FakeResponse::text("br.com.EXCEPTION: nenhum cupom"));
    try {
        f.EnviarRespostaFiscal(idVenda);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(QStringLiteral("Erro ao enviar resposta fiscal, tente novamente"),
                  QString::fromUtf8(e.what()));
    }
    // The failure comes before any answer is recorded, so the two payments are still pending.
    EXPECT_EQ(0, contaLinhas(QStringLiteral("fisRespostaFiscal")));
}

TEST_F(Integrador, MonitorListsTheUsersPendingCouponsAndResendsThem) {
    // The user has no row in segUsuarioLoja yet, so the pending coupon of the shop must not be
    // listed.
    logaCom({});
    TfrmMonitoramentoCuponsPendentes semLojas;
    semLojas.show();
    EXPECT_EQ(0, semLojas.lsvCupons->topLevelItemCount());

    // The link between user and shop is the one thing that changes before the second form, so it
    // alone explains the row that appears.
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
         {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
    TfrmMonitoramentoCuponsPendentes f;
    // The monitor gets its sending form from this factory. It must be set before the resend click,
    // so that the sends go through a client made by the fixture.
    f.CriaAguardando = [this] { return std::make_unique<TfrmAguardando>(nullptr, cliente_cfe()); };
    f.show();
    // There is one row for two pending payments, so the list goes by coupon, and the cancelled
    // coupon is left out. It is an ASSERT because the row is read right after.
    ASSERT_EQ(1, f.lsvCupons->topLevelItemCount());
    const QTreeWidgetItem* linha = f.lsvCupons->topLevelItem(0);
    EXPECT_EQ(QStringLiteral("101"), linha->text(1));
    EXPECT_EQ(chave(101), linha->text(2));
    EXPECT_EQ(QStringLiteral("LOJA CENTRO"), linha->text(3));
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), linha->text(4));
    EXPECT_EQ(QStringLiteral("10/03/2026 10:00"), linha->text(5));

    // The agent refuses: the coupon stays listed.
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                 FakeResponse::text("EXCEPTION,Erro"));
    // The answer is queued before the click, since the message is shown while the click is still
    // being handled.
    dialogs->answer(mrOk, QStringLiteral("Alguns cupons não puderam ser enviados e continuam "
                                         "pendentes, tente novamente!"));
    QTest::mouseClick(f.btnReenviar, Qt::LeftButton);
    EXPECT_EQ(1, f.lsvCupons->topLevelItemCount());
    // A failed run must leave the button usable, or the user could not follow the message's advice
    // to try again.
    EXPECT_TRUE(f.btnReenviar->isEnabled());

    // Setting the same path again replaces the refusal, so the second click meets an agent that
    // accepts.
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                 FakeResponse::text("998877,Retorno=0000|ok"));
    dialogs->answer(mrOk, QStringLiteral("Envio realizado com sucesso!"));
    QTest::mouseClick(f.btnReenviar, Qt::LeftButton);
    // The row goes away without the form being reopened, so a resend also refreshes the list.
    EXPECT_EQ(0, f.lsvCupons->topLevelItemCount());
    // One answer for each card, though the list showed a single row.
    EXPECT_EQ(2, contaLinhas(QStringLiteral("fisRespostaFiscal")));
    // The progress bar is back at zero after the run, ready for the next one.
    EXPECT_EQ(0, f.pbEnvio->value());
    dialogs->verifyConsumed();
}
