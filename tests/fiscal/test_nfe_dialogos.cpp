// The NF-e dialogs: the cancel/void justification with its time limit, the
// correction letter, the details, the tax values, and the number-range void
// with its checks and its progress against the fake gateway.
#include "NFeTest.h"
#include "core/ModalResult.h"
#include "fakes/FakeENotas.h"
#include "fiscal/nfe/ufrmAlteraValorImpostoNota.h"
#include "fiscal/nfe/ufrmCancelaInutilizaNF.h"
#include "fiscal/nfe/ufrmCartaCorrecao.h"
#include "fiscal/nfe/ufrmDetalhesNFe.h"
#include "fiscal/nfe/ufrmInutilizaNfe.h"
#include "platform/ui/NumericEdits.h"

#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using fakes::FakeENotas;
using fakes::FakeResponse;

namespace {

// Gives each dialog test one stored note to work on. The tests set the dialog's inputs, open it
// through mostra and then read its widgets and its result, without a modal loop.
class NFeDialogos : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function; without this check
        // the note would be created on a half-prepared database.
        if (HasFatalFailure()) return;
        // The tests look messages up after the fact through shown() and texts(), so they do not
        // script an answer for each one.
        dialogs->allowUnscriptedMessages = true;
        idNota = nota(empresa, cfopVenda,
                      {{QStringLiteral("R"), QStringLiteral("D"), QStringLiteral("1"),
                        QStringLiteral("1")}});
    }
    // The second pass runs work that the first one queued, such as a dialog that closes itself
    // while opening. Uses show() rather than exec(), so control comes back to the test.
    static void mostra(QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int idNota = 0;
};

// One row of the justification table. When gravaHabilitado is false the test stops before typing,
// so the fields after it are not looked at.
struct CasoJustificativa {
    const char* nome;
    bool inutilizando;
    int diasDepois; // event date after the emission
    QString texto;
    bool gravaHabilitado;
    // Zero means that the dialog was neither accepted nor rejected and is still waiting.
    int resultado;        // after "Gravar"
    const char* mensagem; // nullptr: none
    QString gravada;
};

// Joins the note of NFeDialogos with a table row, so each case runs as a separate test with its
// own SetUp and note.
class NFeJustificativa : public NFeDialogos,
                         public ::testing::WithParamInterface<CasoJustificativa> {};

TEST_P(NFeJustificativa, Gravar) {
    const CasoJustificativa& c = GetParam();
    // The note is emitted at Agora, so moving the clock by diasDepois gives its exact age in days.
    // It is moved before the dialog opens, because the button state is checked right after that.
    setClock(Agora.addDays(c.diasDepois));
    TfrmCancelaInutilizaNF d;
    d.ChaveID = QString::number(idNota);
    d.flInutilizando = c.inutilizando;
    mostra(d);
    EXPECT_EQ(d.lblNumero->text(), QStringLiteral("123"));
    // The short name is expected here, whereas the correction letter shows the full one,
    // "LABORATÓRIO ÓPTICO LTDA", for the same note.
    EXPECT_EQ(d.lblDestinatario->text(), QStringLiteral("LABORATÓRIO"));
    EXPECT_EQ(d.dtpEmissao->dateTime(), Agora);
    EXPECT_EQ(d.Button1->isEnabled(), c.gravaHabilitado);
    // isVisibleTo asks whether the label would show with the dialog, so the check does not depend
    // on the window itself being visible.
    EXPECT_EQ(d.lblMsg->isVisibleTo(&d), !c.gravaHabilitado);
    EXPECT_EQ(d.lblTitulo->text(), c.inutilizando ? QStringLiteral("INUTILIZAR NOTA FISCAL")
                                                  : QStringLiteral("CANCELAR NOTA FISCAL"));
    EXPECT_EQ(d.lblDataEvento->text(), c.inutilizando ? QStringLiteral("Data da Inutilização")
                                                      : QStringLiteral("Data do Cancelamento"));
    // With the button disabled there is nothing to confirm, and a click would have no effect.
    if (!c.gravaHabilitado) return;
    d.mmoJustificativa->setPlainText(c.texto);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.result(), c.resultado);
    // Without an expected message the list must be completely empty, which also rules out a
    // warning on an accepted text.
    if (c.mensagem)
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.mensagem)));
    else
        EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(d.Justificativa, c.gravada);
    EXPECT_EQ(d.qryDados->FieldByName(QStringLiteral("idNFe")).AsInteger(), idNota);
}

// Exactly 14 characters, one below the minimum.
const QString Quatorze = QStringLiteral("motivo curto14");

// The minimum counts the text as typed: 14 characters and a trailing space make 15 and pass, yet
// the stored text is trimmed back to 14. Day 30 is the last one for cancelling, while a void still
// goes through on day 31.
INSTANTIATE_TEST_SUITE_P(
        Casos, NFeJustificativa,
        ::testing::Values(
                CasoJustificativa{"quatorze_e_um_espaco", false, 0, Quatorze + QLatin1Char(' '),
                                  true, mrOk, nullptr, Quatorze},
                CasoJustificativa{"quatorze",
                                  false,
                                  0,
                                  Quatorze,
                                  true,
                                  0,
                                  "A justificativa deve conter no mínimo 15 caracteres!",
                                  {}},
                CasoJustificativa{"mil_e_um",
                                  false,
                                  0,
                                  QString(1001, QLatin1Char('x')),
                                  true,
                                  0,
                                  "A justificativa deve conter no máximo 1000 caracteres!",
                                  {}},
                CasoJustificativa{"trinta_dias", false, 30,
                                  QStringLiteral("cliente desistiu da compra"), true, mrOk, nullptr,
                                  QStringLiteral("cliente desistiu da compra")},
                CasoJustificativa{"trinta_e_um_dias", false, 31, {}, false, 0, nullptr, {}},
                CasoJustificativa{"inutilizacao_trinta_e_um_dias", true, 31,
                                  QStringLiteral("numeração não utilizada"), true, mrOk, nullptr,
                                  QStringLiteral("numeração não utilizada")}),
        [](const ::testing::TestParamInfo<CasoJustificativa>& i) {
            // The names become part of the test names, where GoogleTest accepts only ASCII
            // letters, digits and underscores and needs each one to be unique.
            return std::string(i.param.nome);
        });

TEST_F(NFeDialogos, CancelamentoQueVenceComODialogoAbertoERecusado) {
    // The last permitted day, so the dialog opens with its button enabled.
    setClock(Agora.addDays(30));
    TfrmCancelaInutilizaNF d;
    d.ChaveID = QString::number(idNota);
    mostra(d);
    ASSERT_TRUE(d.Button1->isEnabled());
    // Time passes while the dialog is open. The button keeps its earlier state, so the click gets
    // through and the limit has to be checked again on confirming.
    setClock(Agora.addDays(31));
    d.mmoJustificativa->setPlainText(QStringLiteral("cliente desistiu da compra"));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_NE(d.result(), mrOk);
    EXPECT_TRUE(
            dialogs->shown(QStringLiteral("*NÃO É POSSÍVEL CANCELAR, LIMITE DE TEMPO EXECEDIDO!")));
    // After the refusal the button is disabled as well, so the attempt cannot simply be repeated.
    EXPECT_FALSE(d.Button1->isEnabled());
}

TEST_F(NFeDialogos, CartaDeCorrecaoSemNotaFecha) {
    // idNota is deliberately not assigned: the dialog must say so and close by itself while mostra
    // runs the events.
    TfrmCartaCorrecao d;
    mostra(d);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Informe o idNota para ver os detalhes")));
    EXPECT_EQ(d.result(), mrCancel);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(NFeDialogos, CartaDeCorrecaoUmSoMinimo) {
    // Gives the note a key before the dialog opens, since the dialog displays the stored value.
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET chNFE = :c WHERE idNFe = :n"),
         {{QStringLiteral("c"), ChaveReferenciada}, {QStringLiteral("n"), idNota}});
    TfrmCartaCorrecao d;
    d.idNota = idNota;
    mostra(d);
    EXPECT_EQ(d.lblChave->text(), ChaveReferenciada);
    EXPECT_EQ(d.lblDestinatario->text(), QStringLiteral("LABORATÓRIO ÓPTICO LTDA"));
    EXPECT_EQ(d.lblEmissao->text(), QStringLiteral("10/03/2026 10:00:00"));
    // 18 characters typed but 14 without the outer blanks, so it is refused: unlike the cancel
    // dialog, this one trims before it counts.
    d.mmoCorrecao->setPlainText(QStringLiteral("  corrigir bairr  "));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("A correção deve conter 15 caracteres ou mais!")));
    EXPECT_NE(d.result(), mrOk);
    // One letter more gives exactly 15, the smallest accepted correction.
    d.mmoCorrecao->setPlainText(QStringLiteral("corrigir bairro"));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.result(), mrOk);
    // The upper limit works in the editor itself: of 1200 characters 1000 remain at once, without
    // a click on the button.
    d.mmoCorrecao->setPlainText(QString(1200, QLatin1Char('y')));
    EXPECT_EQ(d.mmoCorrecao->toPlainText().size(), 1000);
}

TEST_F(NFeDialogos, DetalhesSemAutorizacao) {
    // Sets a batch number and a rejection text but no authorization, so the dialog has to show a
    // note that was sent without success.
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET nnLote = '55', dsSituacao = 'Rejeição: "
                        "IE do destinatário' WHERE idNFe = :n"),
         {{QStringLiteral("n"), idNota}});
    TfrmDetalhesNFe d;
    d.idNota = idNota;
    mostra(d);
    // The label follows the situation of the note, not the rejection text, which appears only in
    // the reason field.
    EXPECT_EQ(d.lblSituacao->text(), QStringLiteral("PENDENTE"));
    EXPECT_EQ(d.mmoMotivo->toPlainText(), QStringLiteral("Rejeição: IE do destinatário"));
    // The placeholder shown when there is no authorization to display.
    EXPECT_EQ(d.lblAutorizacao->text(), QStringLiteral("N/C"));
    EXPECT_EQ(d.lblCNPJDestinatario->text(), QStringLiteral("04.252.011/0001-10"));
    EXPECT_EQ(d.lblCNPJEmitente->text(), QStringLiteral("61.099.008/0001-41"));
    EXPECT_EQ(d.lblEmitente->text(), QStringLiteral("ÓTICA CENTRO"));
    EXPECT_EQ(d.lblLote->text(), QStringLiteral("55"));
    EXPECT_EQ(d.lblSerie->text(), QStringLiteral("1"));
}

TEST_F(NFeDialogos, ValoresDeImpostos) {
    TfrmAlteraValorImpostoNota d;
    // Values are entered before the dialog opens and must survive the opening. One of them is
    // zero, and the dialog still confirms.
    d.edtIcms->setValor(18.5);
    d.edtIPI->setValor(2.25);
    d.edtICMSST->setValor(0);
    mostra(d);
    QTest::mouseClick(d.btnAlterar, Qt::LeftButton);
    EXPECT_EQ(d.result(), mrOk);
    // Read back as decimal text with two places, so 18.5 becomes "18.50" and a binary rounding
    // error would show.
    EXPECT_EQ(d.vlICMS().toPlainString(2), QStringLiteral("18.50"));
    EXPECT_EQ(d.vlIPI().toPlainString(2), QStringLiteral("2.25"));
}

// Adds a fake gateway to the note fixture. Each test owns its gateway, so the request list starts
// empty and counts can be compared directly.
class NFeInutilizaFaixa : public NFeDialogos {
protected:
    void SetUp() override {
        NFeDialogos::SetUp();
        if (HasFatalFailure()) return;
        // Ties the store to the company known to the gateway; the void is sent on behalf of the
        // store's company.
        exec(QStringLiteral("UPDATE tbgLoja SET dsIdEmpresaENotas = :e WHERE idLoja = :l"),
             {{QStringLiteral("e"), gateway.empresaId()}, {QStringLiteral("l"), loja}});
    }
    // Store and connection are set before the dialog opens, the range and the reason afterwards,
    // as a user would type them. The fake's own CA file is passed along so that its certificate
    // can be verified.
    void prepara(TfrmInutilizaNfe& d, int inicio, int fim, const QString& motivo) {
        d.idLoja = loja;
        d.Config.endereco = gateway.endereco();
        d.Config.credencial = FakeENotas::credencial();
        d.Config.opcoes.extraCaFile = FakeENotas::arquivoCA();
        d.Config.opcoes.timeoutMs = 20000;
        mostra(d);
        d.edtNnIni->setValor(inicio);
        d.edtNnFim->setValor(fim);
        d.mmoJustificativa->setPlainText(motivo);
    }
    FakeENotas gateway;
};

// One refused range: what is typed, the single message expected and the object name of the field
// that must receive the focus.
struct CasoFaixa {
    const char* nome;
    int inicio, fim;
    QString motivo;
    const char* mensagem;
    const char* foco;
};

class NFeInutilizaFaixaRecusa : public NFeInutilizaFaixa,
                                public ::testing::WithParamInterface<CasoFaixa> {};

TEST_P(NFeInutilizaFaixaRecusa, NaoEnvia) {
    const CasoFaixa& c = GetParam();
    TfrmInutilizaNfe d;
    prepara(d, c.inicio, c.fim, c.motivo);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // The exact list proves that checking stops at the first problem instead of reporting several.
    EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.mensagem)});
    // A dialog without a focused widget yields an empty name, so the test fails on the comparison
    // instead of using a null pointer.
    EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(),
              QString::fromLatin1(c.foco));
    // Refusal happens before any work: no request leaves and the progress text is not even
    // started.
    EXPECT_TRUE(gateway.pedidos().isEmpty());
    EXPECT_TRUE(d.mmoInformacoes->toPlainText().isEmpty());
}

// 25 characters, above the minimum of 20, so the cases that use it can fail only because of the
// numbers.
const QString Motivo25 = QStringLiteral("numeração pulada no envio");

// The zero checks come before the order check: 5 to 0 complains about the end, not about the
// order. A blank reason has its own message, with 12 and 130 padded to "0012 - 0130", while 19
// characters plus 4 blanks count as 19 and are too short.
INSTANTIATE_TEST_SUITE_P(
        Casos, NFeInutilizaFaixaRecusa,
        ::testing::Values(
                CasoFaixa{"inicio_zero", 0, 5, Motivo25, "O valor inicial deve ser maior que zero!",
                          "edtNnIni"},
                CasoFaixa{"fim_zero", 5, 0, Motivo25, "O valor final deve ser maior que zero!",
                          "edtNnFim"},
                CasoFaixa{"fim_antes_do_inicio", 7, 3, Motivo25,
                          "O valor inicial deve ser menor que o final!", "edtNnIni"},
                CasoFaixa{"motivo_em_branco", 12, 130, QStringLiteral("   "),
                          "Informe o motivo da inutilização da seguinte faixa 0012 - 0130",
                          "mmoJustificativa"},
                CasoFaixa{"motivo_de_19", 12, 130, QStringLiteral("dezenove caracteres    "),
                          "A justificativa deve conter ao menos 20 caracteres!",
                          "mmoJustificativa"}),
        [](const ::testing::TestParamInfo<CasoFaixa>& i) { return std::string(i.param.nome); });

TEST_F(NFeInutilizaFaixa, NumeroUnicoAceito) {
    TfrmInutilizaNfe d;
    // Equal ends are a valid range of one number, although the refusal text speaks of a start
    // smaller than the end.
    prepara(d, 5, 5, Motivo25);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // The progress text is compared whole, so step order, separators and the padded numbers are
    // all fixed by this test.
    EXPECT_EQ(d.mmoInformacoes->toPlainText(),
              QStringLiteral("Iniciando a "
                             "inutilização...\n-----------------------------------------------"
                             "\nConfirmando os dados da loja\n"
                             "Inutilizando a faixa: 0005 - "
                             "0005\n\n-----------------------------------------------\nOperação "
                             "Finalizada."));
    ASSERT_EQ(gateway.pedidos().size(), 1);
    const QByteArray corpo = gateway.pedidos().first().body;
    EXPECT_TRUE(corpo.startsWith("{\"id\":\"inut-"));
    // The request carries plain integers; the padding to four digits is only for display.
    EXPECT_TRUE(corpo.contains("\"numeroInicial\":5,\"numeroFinal\":5"));
    // An accepted range is also recorded locally, together with the user who asked for it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nrFaixaDe FROM fisNFeInutilizacao")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuario FROM fisNFeInutilizacao")).toInt(),
              Local->idUsuario);
}

TEST_F(NFeInutilizaFaixa, RecusadaEcoaOErroECadaTentativaTemSeuId) {
    // Each prepared failure serves one request, in the order given: the first click meets the 400
    // with an error code, the second the 404 with an empty body.
    gateway.falhaUmaVez(
            "POST", QStringLiteral("/nf-e/inutilizacao"),
            FakeResponse::withStatus(
                    400, FakeENotas::erroCodigoLista(QStringLiteral("241"),
                                                     QStringLiteral("Faixa já inutilizada"))));
    gateway.falhaUmaVez("POST", QStringLiteral("/nf-e/inutilizacao"),
                        FakeResponse::withStatus(404, {}));
    TfrmInutilizaNfe d;
    prepara(d, 12, 130, Motivo25);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // Code and message are taken from the gateway's error list and shown in capitals directly
    // below the range.
    EXPECT_TRUE(d.mmoInformacoes->toPlainText().contains(QStringLiteral(
            "0012 - 0130\nERRO. CÓDIGO: 241 - MENSAGEM: FAIXA JÁ INUTILIZADA\n---")));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // With no error in the body to quote, the text falls back to the HTTP status.
    EXPECT_TRUE(d.mmoInformacoes->toPlainText().contains(
            QStringLiteral("ERRO. O ENOTAS RECUSOU A INUTILIZAÇÃO (STATUS 404).")));
    ASSERT_EQ(gateway.pedidos().size(), 2);
    // Both attempts void the same range from the same dialog, yet the id must be generated anew
    // for each request.
    EXPECT_NE(QJsonDocument::fromJson(gateway.pedidos().at(0).body)
                      .object()
                      .value(QStringLiteral("id")),
              QJsonDocument::fromJson(gateway.pedidos().at(1).body)
                      .object()
                      .value(QStringLiteral("id")));
    // A refused range leaves no local record, so the table holds only what the gateway accepted.
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNFeInutilizacao")), 0);
    // The dialog stays open after a refusal, which is what allows the second attempt above.
    EXPECT_FALSE(d.isHidden());
}

} // namespace
