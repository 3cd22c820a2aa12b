// The coupon of a sale through the fake gateway: the document sent, the
// coupon recorded once, processing answered later, a refused connection, a
// record that fails and its retry, rejection, cancellation and consult.
#include "EnotasTest.h"
#include "Golden.h"
#include "core/Segredo.h"
#include "fiscal/enotas/CFe_eNotas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

#include <QDir>
#include <QFile>

namespace {

// Runs TCFe against a fake gateway and a test database and compares three things: what the gateway
// received, the coupon and event rows, and the send row in fisEnvioCupomENotas. A send row is open
// from the attempt until the outcome is settled and recorded. While it is open a new emission is
// refused, and RetomaEnvio settles it by asking the gateway instead of sending again. That is what
// keeps a sale at one coupon when an answer is late, a connection fails or the database refuses
// the record.
class EnotasCupomTest : public EnotasTest {
protected:
    void SetUp() override {
        EnotasTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        venda = criaVenda(501);
        // Quantity, unit price and discount of the line: 2 x 150 less 10.5. Only this line's NCM
        // gets a rate below, so the second line shows what is sent without one.
        linha(venda, QStringLiteral("REF-0001"), QStringLiteral("Armação acetato/metal"), 2, 150,
              10.5, QStringLiteral("90031100"));
        linha(venda, QStringLiteral("REF-0002"), QStringLiteral("Lente multifocal"), 1, 99.99, 0,
              QStringLiteral("90015000"));
        pagamento(venda, formaDinheiro, 1, 100);
        // Three instalments of 73.33 each; the amount is per instalment, not the total.
        pagamento(venda, formaCredito, 3, 73.33, maquineta);
        pagamento(venda, formaOutros, 1, 115.49);
        // The local IBPT rates of the frames' NCM in the store's state.
        exec(QStringLiteral("INSERT INTO dbIBPT.TabelaIBPT (codigo, idEstado, vigenciainicio, "
                            "vigenciafim, nacionalfederal, estadual, municipal) "
                            "VALUES ('90031100', 35, :i, :f, 13.45, 18, 0)"),
             {{QStringLiteral("i"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
              {QStringLiteral("f"), QDateTime(QDate(2027, 1, 1), QTime(0, 0))}});
        // The date lies inside the validity of the rate inserted above.
        setClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }

    // A new TCFe for each call, so whatever one attempt leaves for the next has to pass through
    // the database or the gateway. The returned message is dropped.
    bool emite(const QString& id, QString* status = nullptr) {
        enotas::TCFe cf(&conn(), config());
        QString s, m;
        const bool ok = cf.EmitirCFe(id, venda, false, gateway.empresaId(), s, m);
        if (status) *status = s;
        return ok;
    }
    // Three outcomes: true when the coupon is authorised and recorded, false when the send is
    // still pending, and no value when the gateway never had it and a new send may go.
    std::optional<bool> retoma() {
        enotas::TCFe cf(&conn(), config());
        QString s, m;
        return cf.RetomaEnvio(venda, false, gateway.empresaId(), s, m);
    }
    // Counts every coupon row of the sale, whatever its status.
    int cupons() {
        return conta(QStringLiteral("fisCupomFiscal"), QStringLiteral("idVenda = :v"),
                     {{QStringLiteral("v"), venda}});
    }
    int enviosAbertos() {
        return conta(QStringLiteral("fisEnvioCupomENotas"),
                     QStringLiteral("idVenda = :v AND flEncerrado = 0"),
                     {{QStringLiteral("v"), venda}});
    }

    int venda = 0;
};

} // namespace

TEST_F(EnotasCupomTest, AnAuthorisedCouponIsRecordedOnceWithItsKeyNumberAndEvent) {
    ASSERT_TRUE(emite(QStringLiteral("CFe-7")));
    EXPECT_TRUE(Local->flEmitiu);
    ASSERT_EQ(gateway.envios(), 1);
    // Key and number are read back from the gateway, so the rows are checked against what it
    // really issued.
    const QString chave = gateway.chaveDe(QStringLiteral("CFe-7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT chCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v "
                                    "AND dsIDNota = 'CFe-7' AND idStatusCupomFiscal = 1"),
                     {{QStringLiteral("v"), venda}})
                      .toString(),
              chave);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                      .toString(),
              gateway.numeroDe(QStringLiteral("CFe-7")));
    // Joined through the coupon to reach the sale; exactly one event of type 1 shows that the
    // issue was logged once.
    EXPECT_EQ(conta(QStringLiteral("fisEventoCupomFiscal E INNER JOIN fisCupomFiscal C ON "
                                   "C.idCupomFiscal = E.idCupomFiscal"),
                    QStringLiteral("C.idVenda = :v AND E.idTipoEvento = 1"),
                    {{QStringLiteral("v"), venda}}),
              1);
    EXPECT_EQ(enviosAbertos(), 0);
    enotas::TCFe cf(&conn(), config());
    EXPECT_GT(cf.CupomVenda(venda), 0);
}

// Every item is sent, the rates come from the local table (parameter 51
// off), and numbers do not depend on the workstation's locale.
TEST_F(EnotasCupomTest, TheSentDocumentMatchesItsReference) {
    const QLocale antes;
    // This locale writes decimals with a comma, which would break the numbers in the JSON if they
    // were formatted with the default locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ASSERT_TRUE(emite(QStringLiteral("CFe-8")));
    QLocale::setDefault(antes);
    // The reference file ends in a newline that the request body does not have.
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("enotas_cupom_venda.json"),
                  gateway.pedidos().first().body + '\n');
}

TEST_F(EnotasCupomTest, ADiscountReleasedForTheSaleScalesPaymentsAndItems) {
    exec(QStringLiteral("INSERT INTO segVendaDesconto (idVenda, prDesconto) VALUES (:v, 40)"),
         {{QStringLiteral("v"), venda}});
    ASSERT_TRUE(emite(QStringLiteral("CFe-9")));
    const QJsonObject doc = QJsonDocument::fromJson(gateway.pedidos().first().body).object();
    const QJsonArray formas =
            doc[QStringLiteral("pedido")][QStringLiteral("pagamento")][QStringLiteral("formas")]
                    .toArray();
    // With 40 released, the cash payment goes out as 100 x 0.4 = 40.
    EXPECT_EQ(formas[0][QStringLiteral("valor")].toDouble(), 40.0);
    // The product is rounded, not the instalment: rounding 29.332 first would give 29.33 x 3 =
    // 87.99.
    EXPECT_EQ(formas[1][QStringLiteral("valor")].toDouble(),
              88.0); // 73.33 x 0.4 = 29.332, x 3 = 87.996
    const QJsonArray itens = doc[QStringLiteral("itens")].toArray();
    // ((2 x 150) - 10.5) x 0.4 + 10.5
    EXPECT_EQ(itens[0][QStringLiteral("descontos")].toDouble(), 126.3);
}

TEST_F(EnotasCupomTest,
       ProcessingLeavesTheSendOpenAndTheAuthorisationIsRecordedLaterWithoutASecondCoupon) {
    gateway.proximoEnvio(
            {QStringLiteral("EmProcessoDeAutorizacao"), QStringLiteral("Em processamento"), false});
    QString status;
    // Processing is neither success nor refusal: the call returns false, and only the status tells
    // the two apart.
    EXPECT_FALSE(emite(QStringLiteral("CFe-10"), &status));
    EXPECT_EQ(status, QStringLiteral("EmProcessoDeAutorizacao"));
    EXPECT_EQ(cupons(), 0);
    // The open row is what lets a later call find the id and ask about it.
    EXPECT_EQ(enviosAbertos(), 1);
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT nmSituacao FROM fisEnvioCupomENotas WHERE dsIDNota = 'CFe-10'"))
                    .toString(),
            status);

    // Still processing: nothing is sent again.
    EXPECT_EQ(retoma(), std::optional<bool>(false));
    gateway.mudaStatus(QStringLiteral("CFe-10"), QStringLiteral("Autorizada"));
    // Now that the gateway authorises it, the same call records the coupon and closes the send,
    // with the gateway's send count still at 1.
    EXPECT_EQ(retoma(), std::optional<bool>(true));
    EXPECT_EQ(cupons(), 1);
    EXPECT_EQ(gateway.envios(), 1);
    EXPECT_EQ(enviosAbertos(), 0);
}

TEST_F(EnotasCupomTest, AFailedRecordIsRetriedFromTheGatewayWithoutIssuingASecondCoupon) {
    // Another sale already holds the key the gateway will give: the record is refused.
    const int outra = criaVenda(502);
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (chCupomFiscal, idVenda, idStatusCupomFiscal) "
                        "VALUES (:k, :v, 1)"),
         {{QStringLiteral("k"), fakes::FakeENotas::chaveNFCe(101)}, {QStringLiteral("v"), outra}});
    // False although the gateway authorised the coupon: the result speaks for the record in the
    // database as well.
    EXPECT_FALSE(emite(QStringLiteral("CFe-11")));
    EXPECT_FALSE(Local->flEmitiu);
    EXPECT_EQ(cupons(), 0);
    EXPECT_TRUE(
            dialogs->shown(QStringLiteral("foi autorizado pelo eNotas, mas não pôde ser gravado")));
    // Left open on purpose of the retry; closing it here would lose the only trace of a coupon
    // that exists at the gateway.
    EXPECT_EQ(enviosAbertos(), 1);

    // Frees the key, so the same record can now be written.
    exec(QStringLiteral("DELETE FROM fisCupomFiscal WHERE idVenda = :v"),
         {{QStringLiteral("v"), outra}});
    EXPECT_EQ(retoma(), std::optional<bool>(true));
    EXPECT_EQ(cupons(), 1);
    EXPECT_EQ(gateway.envios(), 1);
    // The coupon carries the id of the first send, so it was recovered and not issued again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsIDNota FROM fisCupomFiscal WHERE idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                      .toString(),
              QStringLiteral("CFe-11"));
}

TEST_F(EnotasCupomTest, ARefusedConnectionKeepsTheSendUntilTheGatewaySaysItNeverArrived) {
    {
        enotas::Configuracao fora = config();
        // Only the address differs from the normal configuration; nothing accepts the connection
        // there.
        fora.endereco = fakes::FakeENotas::enderecoRecusado();
        enotas::TCFe cf(&conn(), fora);
        QString s, m;
        EXPECT_FALSE(
                cf.EmitirCFe(QStringLiteral("CFe-12"), venda, false, gateway.empresaId(), s, m));
    }
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("Erro: ")))
            << dialogs->texts().last().toStdString();
    // From this side a failed connection does not tell whether the document arrived, so the send
    // has to stay open until the gateway is asked.
    EXPECT_EQ(enviosAbertos(), 1);
    // A second send is refused while the first is open...
    EXPECT_ANY_THROW(emite(QStringLiteral("CFe-13")));
    // ...and the gateway, asked, never had it: the send closes and a new one may go.
    EXPECT_EQ(retoma(), std::nullopt);
    EXPECT_EQ(enviosAbertos(), 0);
    EXPECT_TRUE(emite(QStringLiteral("CFe-14")));
    EXPECT_EQ(cupons(), 1);
}

TEST_F(EnotasCupomTest, ARejectedCouponWritesNoCouponAndClosesTheSend) {
    gateway.proximoEnvio(
            {QStringLiteral("Negada"), QStringLiteral("Rejeição: NCM inexistente"), false});
    QString status;
    EXPECT_FALSE(emite(QStringLiteral("CFe-15"), &status));
    EXPECT_EQ(status, QStringLiteral("Negada"));
    EXPECT_EQ(cupons(), 0);
    // A rejection is final, unlike processing: the send closes at once, with no coupon row, and
    // its reason stays in the send row.
    EXPECT_EQ(enviosAbertos(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsMotivoStatus FROM fisEnvioCupomENotas WHERE dsIDNota "
                                    "= 'CFe-15'"))
                      .toString(),
              QStringLiteral("Rejeição: NCM inexistente"));
}

TEST_F(EnotasCupomTest, OnLineRatesComeFromTheServiceAndAStoreWithoutTokenStillSendsEveryItem) {
    exec(QStringLiteral("UPDATE tbgParametro SET vlBoolean = 1 WHERE idParametro = 51"));
    // Reads the approximate tax percentage of each item from the request with the given index. The
    // values are compared as text because the document carries them as strings.
    auto percentuais = [&](int pedido) {
        QStringList p;
        const QJsonArray itens = QJsonDocument::fromJson(gateway.pedidos().at(pedido).body)
                                         .object()[QStringLiteral("itens")]
                                         .toArray();
        for (const QJsonValue& i : itens)
            p << i[QStringLiteral("impostos")][QStringLiteral("percentualAproximadoTributos")]
                  [QStringLiteral("simplificado")][QStringLiteral("percentual")]
                            .toString();
        return p;
    };
    {
        // No token in the store: nothing is asked, no item is left out.
        enotas::TCFe cf(&conn(), config());
        QString s, m;
        ASSERT_TRUE(
                cf.EmitirCFe(QStringLiteral("CFe-16"), venda, false, gateway.empresaId(), s, m));
        // Parameter 51 is on, but without a token the local table is used: 13.45 + 18 + 0 = 31.45
        // for the frames, and 0 for the lens, which has no rate.
        EXPECT_EQ(percentuais(0), (QStringList{QStringLiteral("31.45"), QStringLiteral("0")}));
    }
    // The token is stored in the form Segredo::Fecha gives; the request below must carry it in the
    // clear.
    const int conjunto =
            scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (TokenIBPT) VALUES (:t) "
                                  "RETURNING idParametrosEmpresa"),
                   {{QStringLiteral("t"), Segredo::Fecha(QStringLiteral("token-ibpt"))}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES "
                        "(:l, :c)"),
         {{QStringLiteral("l"), idLoja}, {QStringLiteral("c"), conjunto}});
    // A second sale is needed because the first one already has its coupon.
    const int outra = criaVenda(503);
    linha(outra, QStringLiteral("REF-0003"), QStringLiteral("Estojo/flanela"), 1, 0, 0,
          QStringLiteral("42029200"));
    linha(outra, QStringLiteral("REF-0004"), QStringLiteral("Armação"), 2, 150, 10.5,
          QStringLiteral("90031100"));
    pagamento(outra, formaDinheiro, 1, 289.5);
    QList<enotas::PedidoIBPT> pedidos;
    enotas::TCFe cf(&conn(), config());
    // Stands in for the service: it keeps each request and answers 10 federal plus 5 state, 15 in
    // tax for each item.
    cf.ConsultaIBPT = [&](const enotas::PedidoIBPT& p) {
        pedidos << p;
        enotas::ImpostoIBPT r;
        r.vlNacional = Currency::fromInt(10);
        r.vlEstadual = Currency::fromInt(5);
        return r;
    };
    QString s, m;
    ASSERT_TRUE(cf.EmitirCFe(QStringLiteral("CFe-17"), outra, false, gateway.empresaId(), s, m));
    // The item of value 0 is asked about too, so the guard against dividing by zero acts on the
    // answer, not on the request.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].token, QStringLiteral("token-ibpt"));
    // The slash of "Estojo/flanela" is replaced by a dot in the text sent to the service.
    EXPECT_EQ(pedidos[0].descricao, QStringLiteral("Estojo.flanela"));
    // The value asked about is the gross 2 x 150 = 300; the discount of 10.5 is not taken off.
    EXPECT_EQ(pedidos[1].valor, Currency::fromInt(300));
    // A line of value 0 has no percentage instead of a division by zero; 15 of 300.00 is 5 %.
    EXPECT_EQ(percentuais(1), (QStringList{QStringLiteral("0"), QStringLiteral("5")}));

    // The service down: nothing is sent and nothing recorded.
    const int outra2 = criaVenda(504);
    linha(outra2, QStringLiteral("REF-0005"), QStringLiteral("Armação"), 1, 100, 0,
          QStringLiteral("90031100"));
    cf.ConsultaIBPT = [](const enotas::PedidoIBPT&) -> enotas::ImpostoIBPT {
        throw ivelo::Exception(QStringLiteral("serviço fora do ar"));
    };
    try {
        cf.EmitirCFe(QStringLiteral("CFe-18"), outra2, false, gateway.empresaId(), s, m);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e),
                  QStringLiteral("Erro no IBPT: \r\rserviço fora do ar"));
    }
    // The two sends are CFe-16 and CFe-17; the third sale never reached the gateway.
    EXPECT_EQ(gateway.envios(), 2);
    // Not even a send row exists, so a later attempt has nothing to resume and can start afresh.
    EXPECT_EQ(conta(QStringLiteral("fisEnvioCupomENotas"), QStringLiteral("idVenda = :v"),
                    {{QStringLiteral("v"), outra2}}),
              0);
}

TEST_F(EnotasCupomTest, CancellingRecordsItsEventAndAFailedRecordIsReportedAndRecordedOnRetry) {
    ASSERT_TRUE(emite(QStringLiteral("CFe-20")));
    enotas::TCFe cf(&conn(), config());
    const int cupom = cf.CupomVenda(venda);
    ASSERT_GT(cupom, 0);
    // The row says cancelled already: the event is refused after the gateway cancelled.
    exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 1 WHERE idCupomFiscal = :c"),
         {{QStringLiteral("c"), cupom}});
    // False because the record failed, even though the gateway has already cancelled the coupon;
    // the two sides now disagree until the retry.
    EXPECT_FALSE(cf.CancelarCFe(QStringLiteral("CFe-20"), cupom,
                                QStringLiteral("Cliente desistiu da compra"), false,
                                gateway.empresaId()));
    EXPECT_EQ(gateway.statusDe(QStringLiteral("CFe-20")), QStringLiteral("Cancelada"));
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("foi cancelado no eNotas, mas o cancelamento não pôde ser gravado")));

    // Removes the obstacle, so the retry finds a coupon that is active here and cancelled at the
    // gateway.
    exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 0 WHERE idCupomFiscal = :c"),
         {{QStringLiteral("c"), cupom}});
    // Counted before the retry, to show that it adds no DELETE.
    const int deletesAntes = static_cast<int>(
            std::count_if(gateway.pedidos().cbegin(), gateway.pedidos().cend(),
                          [](const fakes::HttpRequestRecord& r) { return r.method == "DELETE"; }));
    EXPECT_TRUE(cf.CancelarCFe(QStringLiteral("CFe-20"), cupom,
                               QStringLiteral("Cliente desistiu da compra"), false,
                               gateway.empresaId()));
    const int deletes = static_cast<int>(
            std::count_if(gateway.pedidos().cbegin(), gateway.pedidos().cend(),
                          [](const fakes::HttpRequestRecord& r) { return r.method == "DELETE"; }));
    // The retry finds the coupon already cancelled at the gateway and only writes the missing
    // event.
    EXPECT_EQ(deletes, deletesAntes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsEvento FROM fisEventoCupomFiscal WHERE idCupomFiscal "
                                    "= :c AND idTipoEvento = 2"),
                     {{QStringLiteral("c"), cupom}})
                      .toString(),
              QStringLiteral("Cupom fiscal cancelado, motivo: Cliente desistiu da compra"));
    // A cancelled coupon is not the sale's current one, so the lookup gives 0.
    EXPECT_EQ(cf.CupomVenda(venda), 0);
}

TEST_F(EnotasCupomTest, ACancelRefusedByTheGatewayReturnsFalseAndRecordsNothing) {
    ASSERT_TRUE(emite(QStringLiteral("CFe-21")));
    enotas::TCFe cf(&conn(), config());
    const int cupom = cf.CupomVenda(venda);
    // The gateway refuses the one DELETE with status 400 and puts its reason in the body, which
    // must reach the user.
    gateway.falhaUmaVez("DELETE", QStringLiteral("/nfc-e/CFe-21"),
                        fakes::FakeResponse::withStatus(
                                400, fakes::FakeENotas::erroMensagem(
                                             QStringLiteral("message"),
                                             QStringLiteral("Prazo de cancelamento excedido"))));
    EXPECT_FALSE(cf.CancelarCFe(QStringLiteral("CFe-21"), cupom, QStringLiteral("motivo"), false,
                                gateway.empresaId()));
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("HOUVE UM ERRO! \r\rMensagem: Prazo de cancelamento excedido")));
    // Type 2 is the cancellation event; with the gateway's refusal none may be written.
    EXPECT_EQ(conta(QStringLiteral("fisEventoCupomFiscal"),
                    QStringLiteral("idCupomFiscal = :c AND idTipoEvento = 2"),
                    {{QStringLiteral("c"), cupom}}),
              0);
}

TEST_F(EnotasCupomTest,
       AConsultGivesTheStatusLinksAndFileNamesAndNothingWhenTheGatewayHasNoSuchCoupon) {
    ASSERT_TRUE(emite(QStringLiteral("CFe-22")));
    enotas::TCFe cf(&conn(), config());
    QString danfe, nomeDanfe, xml, nomeXml;
    EXPECT_EQ(cf.ConsultarNota_Completo(QStringLiteral("CFe-22"), false, gateway.empresaId(), danfe,
                                        nomeDanfe, xml, nomeXml),
              QStringLiteral("Autorizada"));
    EXPECT_EQ(danfe, gateway.servidor().url(QStringLiteral("/danfe/CFe-22.pdf")));
    // The file name is the last part of the link, here and for the XML.
    EXPECT_EQ(nomeDanfe, QStringLiteral("CFe-22.pdf"));
    EXPECT_EQ(xml, gateway.servidor().url(QStringLiteral("/xml/CFe-22.xml")));
    EXPECT_EQ(nomeXml, QStringLiteral("CFe-22.xml"));
    const int mensagens = static_cast<int>(dialogs->messages.size());
    // The same variables are passed again, still filled from the first consult, so the check below
    // proves that they are cleared when nothing is found.
    EXPECT_EQ(cf.ConsultarNota_Completo(QStringLiteral("CFe-99"), false, gateway.empresaId(), danfe,
                                        nomeDanfe, xml, nomeXml),
              QString());
    EXPECT_TRUE(danfe.isEmpty() && nomeDanfe.isEmpty() && xml.isEmpty() && nomeXml.isEmpty());
    EXPECT_EQ(static_cast<int>(dialogs->messages.size()), mensagens); // a 404 shows nothing
}

TEST_F(EnotasCupomTest,
       TheTraceNeedsTheInstallationsSettingAndHidesTheCredentialAndTheCustomersDocument) {
    // True if one of the messages shown so far is a trace of a request. Both iterators come from
    // the one local copy of the list.
    auto traco = [&] {
        const QStringList t = dialogs->texts();
        return std::find_if(t.cbegin(), t.cend(), [](const QString& m) {
                   return m.contains(QStringLiteral("Comando de envio: "));
               }) != t.cend();
    };
    // Removed first, so a value set in the environment of the test run cannot switch the trace on.
    qunsetenv("IVELO_ENOTASTRACE");
    {
        enotas::TCFe cf(&conn(), config());
        // Debugar alone must show nothing; the trace needs this flag and the environment variable
        // together.
        cf.Debugar = true;
        QString s, m;
        ASSERT_TRUE(
                cf.EmitirCFe(QStringLiteral("CFe-30"), venda, false, gateway.empresaId(), s, m));
    }
    EXPECT_FALSE(traco());

    const int outra = criaVenda(505);
    linha(outra, QStringLiteral("REF-0009"), QStringLiteral("Lente"), 1, 80, 0,
          QStringLiteral("90015000"));
    pagamento(outra, formaDinheiro, 1, 80);
    qputenv("IVELO_ENOTASTRACE", "1");
    {
        enotas::TCFe cf(&conn(), config());
        cf.Debugar = true;
        QString s, m;
        ASSERT_TRUE(
                cf.EmitirCFe(QStringLiteral("CFe-31"), outra, false, gateway.empresaId(), s, m));
    }
    // Cleared before the checks, so a failing assertion below does not leave the trace on for
    // later tests.
    qunsetenv("IVELO_ENOTASTRACE");
    ASSERT_TRUE(traco());
    for (const QString& t : dialogs->texts()) {
        // Other messages may have been shown as well; only the traces are held to the rules below.
        if (!t.contains(QStringLiteral("Comando de envio: "))) continue;
        EXPECT_TRUE(t.startsWith(QStringLiteral("empresaId: ") + gateway.empresaId()));
        EXPECT_TRUE(t.contains(QStringLiteral("Código de retorno: 200")));
        EXPECT_FALSE(t.contains(QStringLiteral("52998224725")));
        EXPECT_FALSE(t.contains(fakes::FakeENotas::credencial()));
    }
    // The document that went out carries it.
    EXPECT_TRUE(gateway.pedidos().last().body.contains("52998224725"));
}
