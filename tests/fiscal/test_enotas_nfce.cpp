// The NFC-e of a sale's NFC-e row through the fake gateway, and its screen.
#include "EnotasTest.h"
#include "fiscal/enotas/NFCe_eNotas.h"
#include "fiscal/enotas/ufrmNotaFiscalConsumidor_ENotas.h"
#include "fiscal/manager/ufrmCancelaInutilizaNFC.h"

#include <QDesktopServices>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the browser. QDesktopServices calls its handler by slot name, so the class needs
// Q_OBJECT and a public slot taking a QUrl, and the generated moc file has to be included at the
// end of this source.
class NavegadorENotas : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    void abre(const QUrl& u) { abertos << u; }
};

// Gives each test a sale with one item and one card payment, and a clock that stands still. Tests
// generate the NFC-e row themselves, send it through the fake gateway and then read the row back
// from the database.
class EnotasNFCeTest : public EnotasTest {
protected:
    void SetUp() override {
        EnotasTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Message boxes may appear without being scripted; they are still recorded, and the tests
        // look them up afterwards.
        dialogs->allowUnscriptedMessages = true;
        venda = criaVenda(601);
        // Two pieces at 150 less 10.5 come to 289.5, which is also what the two instalments of
        // 144.75 below add up to. The first test expects that sum in the document, so change these
        // figures together.
        linha(venda, QStringLiteral("REF-0001"), QStringLiteral("Armação acetato"), 2, 150, 10.5,
              QStringLiteral("90031100"));
        pagamento(venda, formaCredito, 2, 144.75, maquineta);
        // The cancellation date is compared with this exact moment, and the time limit test picks
        // its two dates by their distance from it.
        setClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }

    // Creates an NFC-e row for the sale through the stored procedure and returns its id. The row
    // starts without a gateway id or an outcome; sending it fills those in.
    int geraLinha() {
        db::StoredProc sp(&conn(), QStringLiteral("SPIfisNotaFiscalConsumidor"));
        // Declared as input and output but given no value, so the id read after ExecProc is the
        // one the procedure hands back.
        sp.ParamByName(QStringLiteral("@idNFC")).Direction = db::ParamDirection::InputOutput;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@cdSerie")).Value = QStringLiteral("1");
        sp.ParamByName(QStringLiteral("@idCFOP")).Value = 261;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        return sp.ParamByName(QStringLiteral("@idNFC")).Value.toInt();
    }
    // Reads one column of a row. A column name cannot be bound as a parameter, so it is joined
    // into the text and must come from a literal in the test; the row id is bound. A database null
    // comes back as a null QVariant, which some tests check for.
    QVariant campo(int idNFC, const QString& coluna) {
        return scalar(QStringLiteral("SELECT ") + coluna +
                              QStringLiteral(" FROM fisNotaFiscalConsumidor WHERE idNFC = :n"),
                      {{QStringLiteral("n"), idNFC}});
    }
    // Builds a new TNFCe for each send, so nothing is remembered between two sends except what the
    // row holds. The test of the lost answer depends on that.
    void envia(const QString& id, int idNFC) {
        enotas::TNFCe n(&conn(), config());
        n.EnviarNFCe(id, idNFC, false, gateway.empresaId());
    }

    int venda = 0;
};

} // namespace

// Follows one accepted send both ways: what the reply leaves in the row, and what the request body
// said about the sale.
TEST_F(EnotasNFCeTest, AnAuthorisedNfceKeepsItsIdNumberKeyDatesAndSituation) {
    const int n = geraLinha();
    envia(QStringLiteral("NFCe-5"), n);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Nota enviada com sucesso!\rID da Nota: NFCe-5")));
    EXPECT_EQ(campo(n, QStringLiteral("dsIDNota")).toString(), QStringLiteral("NFCe-5"));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
    // Number and key are compared with the ones the fake keeps for this id, which proves they were
    // taken from the reply and not made up locally.
    EXPECT_EQ(campo(n, QStringLiteral("cdNFC")).toString(),
              gateway.numeroDe(QStringLiteral("NFCe-5")));
    EXPECT_EQ(campo(n, QStringLiteral("chNFC")).toString(),
              gateway.chaveDe(QStringLiteral("NFCe-5")));
    EXPECT_EQ(campo(n, QStringLiteral("nmSituacao")).toString(), QStringLiteral("Autorizada"));
    EXPECT_TRUE(campo(n, QStringLiteral("dtAutorizacao")).toDateTime().isValid());

    // The document: every line, the row's CFOP, the landline, "999" for cards, no rate.
    const QJsonObject doc = QJsonDocument::fromJson(gateway.pedidos().first().body).object();
    EXPECT_EQ(doc[QStringLiteral("naturezaOperacao")].toString(),
              QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros"));
    const QJsonObject forma =
            doc[QStringLiteral("pedido")][QStringLiteral("pagamento")][QStringLiteral("formas")][0]
                    .toObject();
    // The two instalments of 144.75 travel as a single payment entry with their sum.
    EXPECT_EQ(forma[QStringLiteral("valor")].toDouble(), 289.5);
    EXPECT_EQ(forma[QStringLiteral("credenciadoraCartao")]
                   [QStringLiteral("codigoCredenciadoraCartao")]
                           .toString(),
              QStringLiteral("999"));
    const QJsonObject cliente = doc[QStringLiteral("cliente")].toObject();
    // Pins the number of customer fields, so a field added or dropped by accident fails here even
    // if the ones checked below are right.
    EXPECT_EQ(cliente.keys().size(), 6);
    EXPECT_EQ(cliente[QStringLiteral("telefone")].toString(), QStringLiteral("1133334444"));
    EXPECT_EQ(cliente[QStringLiteral("tipoPessoa")].toString(), QStringLiteral("F"));
    EXPECT_EQ(cliente[QStringLiteral("endereco")][QStringLiteral("cidade")].toString(),
              QStringLiteral("São Paulo"));
    const QJsonObject item = doc[QStringLiteral("itens")][0].toObject();
    EXPECT_EQ(item[QStringLiteral("quantidade")].toDouble(), 2.0);
    // The percentage has to be the JSON number zero and not the text "0".
    EXPECT_EQ(item[QStringLiteral("impostos")][QStringLiteral("percentualAproximadoTributos")]
                  [QStringLiteral("simplificado")][QStringLiteral("percentual")],
              QJsonValue(0));
    EXPECT_FALSE(item[QStringLiteral("impostos")][QStringLiteral("icms")].toObject().contains(
            QStringLiteral("aliquota")));
}

// Sends that are answered but not authorised still keep their gateway id and reason: a rejected
// one ends in situation 5 and one still processing in 3. The second is then authorised at the
// gateway, and a consult has to bring the row to 1.
TEST_F(EnotasNFCeTest, EveryAnswerLeavesTheRowWithTheGatewayIdAndTheSituationItSays) {
    struct Caso {
        const char* nome;
        QString status;
        bool comChave;
        QVariant situacao;
    };
    const Caso casos[] = {
            {"rejeitada", QStringLiteral("Negada"), false, 5},
            {"em processamento", QStringLiteral("EmProcessoDeAutorizacao"), false, 3},
    };
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Moves the sale's earlier row to situation 6 before another is generated. It runs at the
        // start of a pass, so the row of the last case keeps its 3 for the consult after the loop.
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 6 WHERE idVenda = :v"),
             {{QStringLiteral("v"), venda}});
        const int n = geraLinha();
        // Gives NFCe-10 to the rejected case and NFCe-11 to the one processing. The code after the
        // loop names NFCe-11 literally, so the order of the cases matters.
        const QString id = QStringLiteral("NFCe-%1").arg(10 + k++);
        gateway.proximoEnvio({c.status, QStringLiteral("motivo de ") + c.status, c.comChave});
        envia(id, n);
        EXPECT_EQ(campo(n, QStringLiteral("dsIDNota")).toString(), id);
        EXPECT_EQ(campo(n, QStringLiteral("idSituacao")), c.situacao);
        EXPECT_EQ(campo(n, QStringLiteral("dsMotivoStatus")).toString(),
                  QStringLiteral("motivo de ") + c.status);
    }
    // The one processing is authorised later: a consult brings the row up to date.
    const int n =
            scalar(QStringLiteral(
                           "SELECT idNFC FROM fisNotaFiscalConsumidor WHERE dsIDNota = 'NFCe-11'"))
                    .toInt();
    // Changes the gateway's side only. The row still says 3 until it is consulted.
    gateway.mudaStatus(QStringLiteral("NFCe-11"), QStringLiteral("Autorizada"),
                       QStringLiteral("Autorizado o uso"));
    enotas::TNFCe nfce(&conn(), config());
    QString danfe;
    // One consult does three things: it returns the status text, fills danfe with the link to the
    // printable document, and updates the row.
    EXPECT_EQ(nfce.ConsultarNota(QStringLiteral("NFCe-11"), n, false, gateway.empresaId(), danfe),
              QStringLiteral("Autorizada"));
    EXPECT_EQ(danfe, gateway.servidor().url(QStringLiteral("/danfe/NFCe-11.pdf")));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
    // The first reply was set up without a key, so the one stored now must come from the consult.
    EXPECT_EQ(campo(n, QStringLiteral("chNFC")).toString(),
              gateway.chaveDe(QStringLiteral("NFCe-11")));
}

// Covers the two ways a send can fail. A refusal frees the row for another attempt; a lost answer
// must keep the id, because sending again could issue a second NFC-e for the same sale.
TEST_F(EnotasNFCeTest, ARefusedSendClearsTheIdAndAnUnansweredOneIsAskedAboutBeforeAnotherSend) {
    const int n = geraLinha();
    gateway.falhaUmaVez(
            "POST", QStringLiteral("/nfc-e"),
            fakes::FakeResponse::withStatus(
                    400, fakes::FakeENotas::erroCodigoLista(QStringLiteral("E1"),
                                                            QStringLiteral("Série inválida"))));
    envia(QStringLiteral("NFCe-20"), n);
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("HOUVE UM ERRO! \r\rCódigo: E1\r\rMensagem: Série inválida")));
    // With the id cleared, the later send below goes to the gateway as a new one instead of
    // turning into a consult.
    EXPECT_TRUE(campo(n, QStringLiteral("dsIDNota")).isNull());

    // The answer is lost (500) although the gateway took it: the id stays, and
    // the next send asks about it instead of sending a second NFC-e.
    gateway.registra(QStringLiteral("NFCe-21"), QStringLiteral("Autorizada"));
    gateway.falhaUmaVez("POST", QStringLiteral("/nfc-e"),
                        fakes::FakeResponse::text("Internal Server Error", 500));
    envia(QStringLiteral("NFCe-21"), n);
    EXPECT_EQ(campo(n, QStringLiteral("dsIDNota")).toString(), QStringLiteral("NFCe-21"));
    // An id with no situation is the state an unanswered send leaves, and it is what makes the
    // next send ask first.
    EXPECT_TRUE(campo(n, QStringLiteral("idSituacao")).isNull());
    const int postsAntes = gateway.envios();
    // Offers a new id on purpose. The row still holds NFCe-21, so that one is consulted, the
    // offered id is dropped, and the count of sends must not move.
    envia(QStringLiteral("NFCe-22"), n);
    EXPECT_EQ(gateway.envios(), postsAntes);
    EXPECT_EQ(campo(n, QStringLiteral("dsIDNota")).toString(), QStringLiteral("NFCe-21"));
    // The 1 comes from the consult about NFCe-21, which the fake already holds as authorised.
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
}

// The second half answers a consult with a status and a reason but without the link. The reply
// counts as unreadable, so its "Autorizada" must not reach the row.
TEST_F(EnotasNFCeTest, AConsultWithoutTheLinkKeepsTheRowAndAnAccentedReasonIsStoredAsSent) {
    const int n = geraLinha();
    gateway.proximoEnvio({QStringLiteral("Negada"),
                          QStringLiteral("Rejeição: Código de município inválido"), false});
    envia(QStringLiteral("NFCe-30"), n);
    EXPECT_EQ(campo(n, QStringLiteral("dsMotivoStatus")).toString(),
              QStringLiteral("Rejeição: Código de município inválido"));
    gateway.falhaUmaVez("GET", QStringLiteral("/nfc-e/NFCe-30"),
                        fakes::FakeResponse::text(R"({"status":"Autorizada","motivoStatus":"x"})"));
    enotas::TNFCe nfce(&conn(), config());
    QString danfe;
    // An empty text is how a consult reports failure to its caller.
    EXPECT_EQ(nfce.ConsultarNota(QStringLiteral("NFCe-30"), n, false, gateway.empresaId(), danfe),
              QString());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("Erro: ")));
    // Still the rejection from the send: an incomplete reply must not change the situation.
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 5);
}

// Takes one authorised NFC-e through cancellation and XML retrieval, then voids a number by
// itself. The last two calls use no row: they need the id, the company and, for voiding, the
// series and range.
TEST_F(EnotasNFCeTest, CancellingRecordsTheDateAndTheStatusXmlAndVoidSendTheirRequests) {
    const int n = geraLinha();
    envia(QStringLiteral("NFCe-40"), n);
    enotas::TNFCe nfce(&conn(), config());
    EXPECT_TRUE(nfce.CancelarNota(QStringLiteral("NFCe-40"), n, false, gateway.empresaId()));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Nota cancelada com sucesso!")));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 2);
    // Can be compared exactly because the clock was fixed in SetUp.
    EXPECT_EQ(campo(n, QStringLiteral("dtCancelamento")).toDateTime(),
              QDateTime(QDate(2026, 12, 16), QTime(10, 0)));

    const QString xml = nfce.ConsultaXML(QStringLiteral("NFCe-40"), false, gateway.empresaId());
    // The accented store name shows that the XML is decoded correctly.
    EXPECT_TRUE(xml.contains(QStringLiteral("ÓTICA AÇAÍ"))) << xml.toStdString();
    // No NFC-e was sent under this id, and the failure comes back as an empty text.
    EXPECT_EQ(nfce.ConsultaXML(QStringLiteral("NFCe-41"), false, gateway.empresaId()), QString());

    EXPECT_TRUE(nfce.InutilizarNumeracaoNFCe(QStringLiteral("Inut-00001"), QStringLiteral("1"),
                                             QStringLiteral("7"), QStringLiteral("7"),
                                             QStringLiteral("  Numeração pulada por falha  "),
                                             false, gateway.empresaId()));
    // Compares bytes, key order included. A QJsonObject writes its keys sorted, which is not the
    // order expected here. The blanks around the reason are trimmed, series and numbers travel as
    // text, and the false argument comes out as "producao".
    EXPECT_EQ(
            gateway.pedidos().last().body,
            QByteArray(
                    R"({"id":"Inut-00001","ambienteEmissao":"producao","serie":"1","numeroInicial":"7","numeroFinal":"7",)"
                    R"("justificativa":"Numeração pulada por falha"})"));
    const int pedidos = gateway.pedidos().size();
    // A reason of blanks is empty once trimmed, so the call must fail before any request; the
    // count taken above proves it.
    EXPECT_FALSE(nfce.InutilizarNumeracaoNFCe(QStringLiteral("Inut-00002"), QStringLiteral("1"),
                                              QStringLiteral("7"), QStringLiteral("7"),
                                              QStringLiteral("   "), false, gateway.empresaId()));
    EXPECT_EQ(gateway.pedidos().size(), pedidos);
}

// ---------------------------------------------------------------- the screen

namespace {

// Adds what is needed to drive the real form: opening it for the fixture's sale and choosing a row
// before a button is clicked.
class EnotasTelaNFCeTest : public EnotasNFCeTest {
protected:
    // Sale, store and settings are set before show(), so whatever the form does while opening
    // already has them. The events are then processed so that the window is ready for clicks.
    void abre(TfrmNotaFiscalConsumidor_ENotas& f) {
        f.idVenda = venda;
        f.idLoja = idLoja;
        f.Config = config();
        f.show();
        QApplication::processEvents();
    }
    // The tests call this again before each click on a row's button and look the item up by
    // position, because an action may rebuild the list and leave an older item pointer dangling.
    void seleciona(TfrmNotaFiscalConsumidor_ENotas& f, int linha) {
        QTreeWidgetItem* it = f.lsvEmissoes->topLevelItem(linha);
        // A fatal check here ends this helper only, not the calling test; it protects the two
        // lines that use the item.
        ASSERT_NE(it, nullptr);
        f.lsvEmissoes->setCurrentItem(it);
        it->setSelected(true);
    }
};

} // namespace

// Walks one row through the screen: generated, refused for consulting and cancelling while
// pending, sent, refused for a second send, and printed.
TEST_F(EnotasTelaNFCeTest, GenerateSendAndConsultFollowTheRowsSituation) {
    TfrmNotaFiscalConsumidor_ENotas f;
    abre(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SEFAZ - Emissão Fiscal"));
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    ASSERT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colStatus),
              QStringLiteral("PENDENTE"));
    // Generating again while a row is pending has to warn and add nothing, so one sale does not
    // collect several unsent rows.
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Existe uma NFCe pendente de envio!")));
    EXPECT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);

    // A pending row cannot be consulted: it has no gateway id.
    seleciona(f, 0);
    QTest::mouseClick(f.btnConsultar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Não é possivel consultar notas 'PENDENTES'!")));
    seleciona(f, 0);
    QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("Só é possível canCelar NFCe com a situação 'AUTORIZADA'!")));

    seleciona(f, 0);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    ASSERT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colStatus),
              QStringLiteral("AUTORIZADA"));
    // The button must have its normal caption again once the send is over.
    EXPECT_EQ(f.btnEnviar->text(), QStringLiteral("Enviar"));
    const QString id =
            f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colIdNota);
    EXPECT_TRUE(id.startsWith(QStringLiteral("NFCe-"))) << id.toStdString();
    EXPECT_TRUE(f.VerificaEmissao());

    seleciona(f, 0);
    // The row is authorised by now, so the form stops the send itself; the count of one shows that
    // the gateway was not asked again.
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("ERRO: Só é possível enviar NFCe com a situação 'PENDENTE'!")));
    EXPECT_EQ(gateway.envios(), 1);

    // "Imprimir" opens the DANFE the consult gives.
    NavegadorENotas navegador;
    // The handler is registered for the whole process and for https, the scheme of the fake's
    // links. It is removed right after the click so that later tests do not deliver their links
    // here.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abre");
    seleciona(f, 0);
    QTest::mouseClick(f.btnImprimir, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Exactly one address is expected, built from the id the row showed, so opening it twice would
    // fail too.
    EXPECT_EQ(navegador.abertos,
              QList<QUrl>{QUrl(gateway.servidor().url(QStringLiteral("/danfe/") + id +
                                                      QStringLiteral(".pdf")))});
}

// The company id consists of blanks, which must count as missing. Generating is local and still
// works, but sending, cancelling and consulting all have to stop before a request is made.
TEST_F(EnotasTelaNFCeTest, AStoreWithoutCompanyIdNeverReachesTheGateway) {
    // Changed before the form is opened, so the form cannot have picked up the fixture's valid id.
    exec(QStringLiteral("UPDATE tbgLoja SET dsIdEmpresaENotas = '  ' WHERE idLoja = :l"),
         {{QStringLiteral("l"), idLoja}});
    TfrmNotaFiscalConsumidor_ENotas f;
    abre(f);
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    for (QPushButton* b : {f.btnEnviar, f.btnCancelar, f.btnConsultar}) {
        seleciona(f, 0);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(gateway.pedidos().size(), 0);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("ERRO: A loja desta venda não tem o IDEmpresa "
                                              "definido. Faça isso no cadastro de Lojas.")));
}

// A rejected NFC-e leaves a number that has to be voided. The request carries an id of its own and
// not the NFC-e's, and is sent only once a real reason has been typed.
TEST_F(EnotasTelaNFCeTest, ARejectedRowIsVoidedUnderItsOwnIdWithARequiredJustification) {
    TfrmNotaFiscalConsumidor_ENotas f;
    abre(f);
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    gateway.proximoEnvio({QStringLiteral("Negada"), QStringLiteral("Rejeição"), true});
    seleciona(f, 0);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    ASSERT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colStatus),
              QStringLiteral("REJEITADA"));
    // Read from the screen before voiding, to be compared with the request afterwards.
    const QString numero =
            f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colNumero);

    // Cancelled box: nothing goes; blanks: asked again; then a real reason.
    dialogs->input(std::nullopt);
    seleciona(f, 0);
    QTest::mouseClick(f.btnInutilizar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("É obrigatório digitar uma justificativa.")));
    // Two answers are queued for one click: the blanks are turned down and the question is put
    // again, which uses up the second answer.
    dialogs->input(QStringLiteral("                    "));
    dialogs->input(QStringLiteral("Numeração rejeitada pela SEFAZ"));
    seleciona(f, 0);
    QTest::mouseClick(f.btnInutilizar, Qt::LeftButton);
    const QJsonObject pedido = QJsonDocument::fromJson(gateway.pedidos().last().body).object();
    EXPECT_EQ(gateway.pedidos().last().path,
              gateway.caminho(QStringLiteral("/nfc-e/inutilizacao")));
    EXPECT_EQ(pedido[QStringLiteral("id")].toString(), QStringLiteral("Inut-00001"));
    // A single number is voided as a range that starts and ends with it.
    EXPECT_EQ(pedido[QStringLiteral("numeroInicial")].toString(), numero);
    EXPECT_EQ(pedido[QStringLiteral("numeroFinal")].toString(), numero);
    EXPECT_EQ(pedido[QStringLiteral("justificativa")].toString(),
              QStringLiteral("Numeração rejeitada pela SEFAZ"));
    // Counts over the whole test, so it also proves that neither the cancelled box nor the blanks
    // sent anything. The cast is there because count_if returns a wider signed type than int.
    EXPECT_EQ(static_cast<int>(std::count_if(gateway.pedidos().cbegin(), gateway.pedidos().cend(),
                                             [](const fakes::HttpRequestRecord& r) {
                                                 return r.path.endsWith(
                                                         QLatin1String("/inutilizacao"));
                                             })),
              1);
}

// Cancelling goes through a separate dialog that limits how late it may be done. The same row is
// tried twice, first past the limit and then within it, by moving the clock backwards between the
// attempts.
TEST_F(EnotasTelaNFCeTest, CancellingAsksTheNfceJustificationDialogWithItsTimeLimit) {
    TfrmNotaFiscalConsumidor_ENotas f;
    abre(f);
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    seleciona(f, 0);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    ASSERT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colStatus),
              QStringLiteral("AUTORIZADA"));
    const int idNFC = f.lsvEmissoes->topLevelItem(0)
                              ->data(TfrmNotaFiscalConsumidor_ENotas::colVenda, Qt::UserRole)
                              .toInt();
    // Recognises a cancellation by either form of request, the DELETE method or a path ending in
    // "/cancelamento", so the test does not depend on which one is used.
    const auto cancelamentos = [this] {
        return std::count_if(gateway.pedidos().cbegin(), gateway.pedidos().cend(),
                             [](const fakes::HttpRequestRecord& r) {
                                 return r.method == "DELETE" ||
                                        r.path.endsWith(QLatin1String("/cancelamento"));
                             });
    };
    const auto antes = cancelamentos();

    // The dialog answers for the row; past 30 days it lets nothing through.
    bool liberado = true;
    // The handler runs in place of the modal loop and its return value is the dialog's answer, so
    // it has to show the dialog and process events itself. The flag starts as true, so the later
    // check also fails if the dialog never opens.
    dialogs->onModal(QStringLiteral("TfrmCancelaInutilizaNFC"), [&](QDialog& d) {
        auto& j = static_cast<TfrmCancelaInutilizaNFC&>(d);
        EXPECT_EQ(j.ChaveID, idNFC);
        EXPECT_FALSE(j.flInutilizando);
        j.show();
        QApplication::processEvents();
        liberado = j.btnGravar->isEnabled();
        return static_cast<int>(mrCancel);
    });
    // 20 January is 35 days after the 16 December on which the NFC-e was sent, past the 30
    // allowed, so the save button must be disabled.
    setClock(QDateTime(QDate(2027, 1, 20), QTime(10, 0)));
    seleciona(f, 0);
    QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(liberado);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Operação cancelada pelo usuário!")));
    EXPECT_EQ(cancelamentos(), antes);

    // Four days after the send, well inside the limit.
    setClock(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    dialogs->onModal(QStringLiteral("TfrmCancelaInutilizaNFC"), [](QDialog& d) {
        auto& j = static_cast<TfrmCancelaInutilizaNFC&>(d);
        j.show();
        QApplication::processEvents();
        j.mmoJustificativa->setPlainText(QStringLiteral("Cliente desistiu da compra"));
        QTest::mouseClick(j.btnGravar, Qt::LeftButton);
        // Returns what the dialog set when its own button was clicked, so the acceptance comes
        // from its real saving code and not from the test.
        return j.result();
    });
    seleciona(f, 0);
    QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
    // Exactly one more than at the start: the refused attempt sent nothing and the accepted one
    // was not repeated.
    EXPECT_EQ(cancelamentos(), antes + 1);
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor_ENotas::colStatus),
              QStringLiteral("CANCELADA"));
}

#include "test_enotas_nfce.moc"
