// The scripted call of the "Script" tab: consent, questions, NPS grade,
// finishing or refusing, and the answered call's final evaluation.
#include "AmbienteTeste.h"
#include "PosVendaTest.h"
#include "fakes/PythonFakes.h"
#include "fakes/TestCertificates.h"
#include "platform/ui/RadioGroup.h"
#include "relationship/posvenda/AbaScript.h"
#include "relationship/posvenda/ufrmRejeicaoAtendimento.h"
#include "relationship/posvenda/ufrmRelacionamentoCliente.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Plays the call script of a sale through real button clicks and checks the widgets as well as the
// rows left in comPosVenda, comPosVendaResposta and comFeedback. SetUp seeds one store, one female
// customer, one sale and a script of three questions, keeping the question ids in perguntas,
// through which the helpers find the panels. A test opens the tab with abreScript, then accepts
// the call with btnSim or refuses it with btnNao; grades and answers can be given only after
// btnSim. Replies to message boxes and modal dialogs have to be registered in dialogs before the
// click that raises them, in the order they appear.
class ChamadaScript : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000118}, u"OPERADORA"_s);
        Local->Nome = u"CARLA"_s;
        // The clock and Local->dtServidor start at the same fixed instant, so the tests can
        // compare dtInicio for equality instead of within a tolerance.
        inicio = QDateTime(QDate(2026, 5, 20), QTime(9, 30));
        setClock(inicio);
        Local->dtServidor = inicio;
        loja = novaLoja(10, u"LOJA CENTRO"_s, true);
        Local->idLoja = loja;
        cliente = novoCliente(u"MARIA DA SILVA"_s, u"52998224725"_s, 1);
        // The form of address comes from this flag: 0 gives "a senhora" in the script's texts, and
        // the last test sets it to 1 to get "o senhor".
        exec(u"UPDATE tbgPessoaFisica SET flMasculino = 0 WHERE idPessoa = :p"_s,
             {{u"p"_s, cliente}});
        // The sale's date reaches the operator's text: 2 May 2026 has to show there as 02/05/2026.
        venda = novaVenda(1001, loja, cliente, 0, QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
        const int script =
                scalar(u"INSERT INTO comScriptAtendimento (dsTitulo) VALUES ('S') RETURNING idScript"_s)
                        .toInt();
        // Inserted in the order 3, 1, 2 on purpose for the order checks: the NPS question goes in
        // first but must stand last, so panels laid out by insertion instead of nnOrdem would
        // fail.
        const struct {
            int ordem;
            const char* texto;
            int nps;
        } questoes[] = {{3, "indicaria a loja", 1}, {1, "atendimento", 0}, {2, "produto", 0}};
        // The database assigns the ids, so they are kept under the question's text; the tests need
        // them for the panels' object names and for the queries on the answers.
        for (const auto& q : questoes)
            perguntas[q.texto] = scalar(u"INSERT INTO comScriptPergunta (idScript, nnOrdem, "
                                        u"dsPergunta, flNPS) VALUES (:s, :o, :d, :n) "
                                        "RETURNING idScriptPergunta"_s,
                                        {{u"s"_s, script},
                                         {u"o"_s, q.ordem},
                                         {u"d"_s, QString::fromUtf8(q.texto)},
                                         {u"n"_s, q.nps}})
                                         .toInt();
        // A disabled script asks nothing.
        const int velho =
                scalar(u"INSERT INTO comScriptAtendimento (dsTitulo, flDesativado) VALUES ('V', 1) RETURNING idScript"_s)
                        .toInt();
        // Were this question read too, a call would have four panels and the tests that expect
        // AvaliacaoResposta to hold 3 would fail.
        exec(u"INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta) VALUES (:s, 1, 'VELHA')"_s,
             {{u"s"_s, velho}});
    }
    // The row is located before the tab is switched, so the script opens on the wanted sale. The
    // second assertion catches a switch that was refused. A failed ASSERT leaves only this helper,
    // not the calling test, which goes on to its next line.
    void abreScript(TfrmRelacionamentoCliente& f, int idVenda) {
        if (!f.isVisible()) f.show();
        ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, idVenda));
        f.PGC->setCurrentWidget(f.tbsScript);
        ASSERT_EQ(f.PGC->currentWidget(), f.tbsScript);
    }
    // Returns null when the text is not a seeded question or its panel does not exist; value() is
    // used for both lookups, so a miss inserts nothing in either map.
    RadioGroup* escolha(TAbaScript* s, const char* pergunta) {
        TPergunta* p = s->AvaliacaoResposta.value(perguntas.value(pergunta));
        return p ? p->rgSatisfacao : nullptr;
    }
    // Answers the three questions of the call at these levels.
    void responde(TAbaScript* s, int atendimento, int produto, int indicaria) {
        // The results of escolha are used unchecked, so the question panels must already be there.
        // Levels are item indexes starting at 0, and 0 counts as an answer, not as a pending
        // question.
        escolha(s, "atendimento")->setItemIndex(atendimento);
        escolha(s, "produto")->setItemIndex(produto);
        escolha(s, "indicaria a loja")->setItemIndex(indicaria);
    }
    // The object names of the questionnaire's panels from top to bottom.
    static QStringList ordemDosPaineis(TAbaScript* s) {
        // Forces any pending layout to run now; without it the y() values sorted below could still
        // be those from before the panels were added.
        s->pnlNPS->parentWidget()->layout()->activate();
        QList<QWidget*> filhos;
        // Only direct children count, so their y() values share one origin and panels nested
        // inside a question stay out. pnlAvaliacao is left out because it belongs to the final
        // evaluation, not to the questions.
        for (QWidget* w : s->pnlNPS->parentWidget()->findChildren<QWidget*>(
                     QString(), Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith(u"pnl"_s) && w != s->pnlAvaliacao) filhos << w;
        std::sort(filhos.begin(), filhos.end(),
                  [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList nomes;
        for (QWidget* w : filhos) nomes << w->objectName();
        return nomes;
    }
    QDateTime inicio;
    int loja = 0;
    int cliente = 0;
    int venda = 0;
    // Script question ids by the text used in SetUp, in lower case as seeded, although the label
    // shows it in capitals.
    QHash<QByteArray, int> perguntas;
};

// Follows one sale through every stage in a single window. Each stage starts from the widgets and
// rows the one before it left, so the blocks cannot be reordered or run alone.
TEST_F(ChamadaScript, ACallFromConsentToTheFinalEvaluation) {
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    TAbaScript* s = f.tbsScript;
    EXPECT_EQ(s->memApresentacao->toPlainText(),
              u"- Olá, me chamo CARLA, falo em nome das Óticas Zorvi."_s);
    EXPECT_EQ(s->memRelacionamento->toPlainText(),
              u"- É a senhora MARIA DA SILVA que está falando ?\n- Tudo bem com a senhora ?"_s);
    EXPECT_TRUE(s->memDesenvolvimento->toPlainText().contains(
            u"que a senhora adquiriu no dia 02/05/2026."_s));
    // Before consent only the yes/no question is offered: the final evaluation stays hidden and
    // btnProxima is disabled until the sale has been answered.
    EXPECT_TRUE(s->gbResposta->isVisibleTo(s));
    EXPECT_TRUE(s->pnlAvaliacao->isHidden());
    EXPECT_FALSE(s->btnProxima->isEnabled());

    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    EXPECT_TRUE(s->flRespondendo);
    EXPECT_EQ(s->pgcScript->currentWidget(), s->tbsPerguntas);
    EXPECT_FALSE(s->gbResposta->isVisibleTo(s));
    EXPECT_TRUE(s->btnFinalizar->isVisibleTo(s));
    // Asserted rather than expected, because the lines below dereference the entries of this map.
    ASSERT_EQ(s->AvaliacaoResposta.size(), 3);
    QApplication::processEvents();
    // A question's panel is named "pnlPergunta" followed by its id, which lets the expected order
    // be written without reading any caption.
    const QString atendimento = u"pnlPergunta"_s + QString::number(perguntas["atendimento"]);
    const QString produto = u"pnlPergunta"_s + QString::number(perguntas["produto"]);
    const QString indicaria = u"pnlPergunta"_s + QString::number(perguntas["indicaria a loja"]);
    // The NPS block stands between the ordinary questions and those flagged flNPS, so the order is
    // 1, 2, block, 3.
    EXPECT_EQ(ordemDosPaineis(s), (QStringList{atendimento, produto, u"pnlNPS"_s, indicaria}));
    EXPECT_EQ(s->AvaliacaoResposta.value(perguntas["atendimento"])->lblPergunta->text(),
              u"01 - ATENDIMENTO"_s);
    // The list cannot be reached during the call.
    EXPECT_FALSE(f.PGCChanging());

    // Three attempts to finish that must all fail, each adding to the state of the one before:
    // nothing answered, then all answered without a grade, then grade 9 clicked but the
    // confirmation declined. The second also shows that level 0 passes the check for pending
    // questions.
    const struct Passo {
        const char* nome;
        std::function<void()> prepara;
        QString mensagem;
        int resposta;
    } passos[] = {
            {"a question pending", [] {}, u"Não deixe nenhuma pergunta pendente!"_s, mrOk},
            {"no grade", [&] { responde(s, 1, 3, 0); }, u"Verifique a nota NPS!"_s, mrOk},
            {"the confirmation refused", [&] { QTest::mouseClick(s->pnlNota[9], Qt::LeftButton); },
             u"Tem certeza que deseja finalizar o atendimento ?"_s, mrNo},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.prepara();
        dialogs->answer(p.resposta, p.mensagem);
        QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);
        // A refused attempt leaves the call running and writes no row, not even a partial one.
        EXPECT_TRUE(s->flRespondendo);
        EXPECT_EQ(contaLinhas(u"comPosVenda"_s), 0);
    }
    // The index in pnlNota is the grade itself, so clicking pnlNota[9] shows "9". Choosing a grade
    // is also what enables edtNPS for its remark.
    EXPECT_EQ(s->lblNotaNPS->text(), u"9"_s);
    EXPECT_TRUE(s->edtNPS->isEnabled());
    s->edtNPS->setPlainText(u"DEMOROU UM POUCO"_s);
    // Only this question gets a remark; "produto" is left without one so that the NULL stored for
    // it can be checked below.
    s->AvaliacaoResposta.value(perguntas["atendimento"])
            ->edtObservacao->setPlainText(u"ESPEROU MUITO"_s);
    const int reclamacao = novoTipoFeedback(u"ATENDIMENTO DEMORADO"_s, true);
    // A dissatisfied answer: the operator learns that the store's e-mail goes
    // with the final evaluation, and is taken to it.
    dialogs->answer(mrYes, u"Tem certeza que deseja finalizar o atendimento ?"_s);
    // Second reply for the same click: after the confirmation, the answer of level 1 to
    // "atendimento" brings up this notice.
    dialogs->answer(
            mrOk,
            u"O e-mail de insatisfação para a loja é enviado quando a avaliação final da venda for gravada"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);

    EXPECT_FALSE(s->flRespondendo);
    // The window stays on the same sale and tab, so the operator can go straight on to the final
    // evaluation.
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsScript);
    EXPECT_EQ(f.ChaveID, venda);
    EXPECT_EQ(s->pgcScript->currentWidget(), s->tbsPerguntas);
    EXPECT_FALSE(s->btnFinalizar->isVisibleTo(s));
    // 2 is the status of a finished call; a refusal stores the outcome chosen in its dialog
    // instead, such as 3.
    EXPECT_EQ(scalar(u"SELECT idStatusPosVenda FROM comPosVenda WHERE idVenda = :v"_s,
                     {{u"v"_s, venda}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(u"SELECT nnNPS FROM comPosVenda"_s).toInt(), 9);
    EXPECT_EQ(scalar(u"SELECT dsObservacoes FROM comPosVenda"_s).toString(), u"DEMOROU UM POUCO"_s);
    EXPECT_EQ(scalar(u"SELECT dtInicio FROM comPosVenda"_s).toDateTime(), inicio);
    EXPECT_EQ(scalar(u"SELECT nnSatisfacao FROM comPosVendaResposta WHERE idScriptPergunta = :p"_s,
                     {{u"p"_s, perguntas["atendimento"]}})
                      .toInt(),
              1);
    EXPECT_EQ(scalar(u"SELECT dsObservacao FROM comPosVendaResposta WHERE idScriptPergunta = :p"_s,
                     {{u"p"_s, perguntas["atendimento"]}})
                      .toString(),
              u"ESPEROU MUITO"_s);
    // A question without a remark stores NULL, not an empty string.
    EXPECT_TRUE(
            scalar(u"SELECT dsObservacao FROM comPosVendaResposta WHERE idScriptPergunta = :p"_s,
                   {{u"p"_s, perguntas["produto"]}})
                    .isNull());
    EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 3);

    // Answered, the sale shows its answers read-only with the final evaluation.
    EXPECT_FALSE(s->gbResposta->isVisibleTo(s));
    EXPECT_FALSE(s->pnlAvaliacao->isHidden());
    EXPECT_TRUE(s->btnProxima->isEnabled());
    ASSERT_EQ(s->AvaliacaoResposta.size(), 3);
    TPergunta* insatisfeita = s->AvaliacaoResposta.value(perguntas["atendimento"]);
    // The whole panel is disabled, which locks the choice and the remark together while the
    // recorded level stays visible.
    EXPECT_FALSE(insatisfeita->pnlPergunta->isEnabled());
    EXPECT_EQ(insatisfeita->rgSatisfacao->ItemIndex(), 1);
    // The dissatisfied answer, level 1, has its question in dark red; "produto", answered with 3,
    // keeps the grey.
    EXPECT_EQ(insatisfeita->lblPergunta->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    EXPECT_EQ(s->AvaliacaoResposta.value(perguntas["produto"])
                      ->lblPergunta->palette()
                      .color(QPalette::WindowText),
              QColor(0x61, 0x61, 0x61));
    EXPECT_EQ(s->lblNotaNPS->text(), u"9"_s);
    EXPECT_FALSE(s->edtNPS->isEnabled());
    EXPECT_TRUE(s->btnGravar->isEnabled());

    // The placeholder type is refused; a real one is recorded once.
    dialogs->answer(mrOk, u"Selecione o tipo do feedback!"_s);
    QTest::mouseClick(s->btnGravar, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"comFeedback"_s), 0);
    // The combo is searched by the type's id, kept as item data, so the test does not depend on
    // its position in the list.
    s->cmbTipoFeedback->setCurrentIndex(s->cmbTipoFeedback->findData(reclamacao));
    dialogs->answer(mrOk, u"Feedback gravado com sucesso!"_s);
    // No mailbox configured here: the e-mail fails before anything is sent, and says so.
    dialogs->answer(mrOk, u"Erro na conexão ou autenticação: "_s);
    QTest::mouseClick(s->btnGravar, Qt::LeftButton);
    // The feedback is kept although the e-mail failed: recording is closed for good, while
    // btnEnviaEmail stays available to try the sending again.
    EXPECT_FALSE(s->btnGravar->isEnabled());
    EXPECT_TRUE(s->btnEnviaEmail->isEnabled());
    EXPECT_EQ(scalar(u"SELECT flScriptFeedback FROM comFeedback WHERE idTipoFeedback = :t"_s,
                     {{u"t"_s, reclamacao}})
                      .toInt(),
              1);
    // The join goes through P.idFeedback, so it also proves that the call's record was linked to
    // the new feedback.
    EXPECT_EQ(
            scalar(u"SELECT F.dsObservacao FROM comPosVenda P JOIN comFeedback F ON F.idFeedback = P.idFeedback"_s)
                    .toString(),
            u"Registro via atendimento Pós-Venda"_s);
    // The failed sending leaves no event on the sale; the one of type 2 appears only after the
    // successful sending at the end.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v"_s, {{u"v"_s, venda}})
                      .toInt(),
              0);

    // Shown again, the evaluation is kept and cannot be recorded twice.
    f.PGC->setCurrentWidget(f.tbsLista);
    f.MontaVendas();
    // The tab was left for the list first, because setCurrentWidget on a page that is already
    // current changes nothing and the script would not be opened anew.
    abreScript(f, venda);
    EXPECT_EQ(TGeral::ChaveComboBox(s->cmbTipoFeedback), reclamacao);
    EXPECT_FALSE(s->btnGravar->isEnabled());

    // With the mailbox set up, the e-mail is sent again from the answered call.
    ASSERT_TRUE(TestCertificates::instance().ok())
            << TestCertificates::instance().error.toStdString();
    fakes::FakeSmtpServer servidor;
    ASSERT_TRUE(servidor.running()) << servidor.error().toStdString();
    AmbienteTeste ambiente;
    // The window has been open since the start and has already failed to send once, so this step
    // works only if the mail settings are read again at the time of sending.
    ambiente.define("IVELO_POSTSALEMAILSERVER",
                    (servidor.host() + u":"_s + QString::number(servidor.port())).toUtf8());
    ambiente.define("IVELO_POSTSALEMAILUSER", servidor.config().user.toUtf8());
    ambiente.define("IVELO_POSTSALEMAILPASSWORD", servidor.config().password.toUtf8());
    ambiente.define("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
    exec(u"INSERT INTO comScriptEmail (dsIdentificacao, dsEmail) VALUES ('SAC', 'sac@rede.test')"_s);
    ASSERT_TRUE(s->btnEnviaEmail->isEnabled());
    QTest::mouseClick(s->btnEnviaEmail, Qt::LeftButton);
    EXPECT_EQ(servidor.messages().size(), 1);
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND idTipoEvento = 2"_s,
                   {{u"v"_s, venda}})
                    .toInt(),
            1);
}

TEST_F(ChamadaScript, ARefusalIsWrittenWithItsOutcomeAndNoGrade) {
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    TAbaScript* s = f.tbsScript;

    // The dialog closed without an outcome writes nothing.
    dialogs->onModal(u"TfrmRejeicaoAtendimento"_s, [](QDialog&) { return int(mrCancel); });
    // Cancelling the outcome dialog counts as no refusal at all: no row is written and the
    // operator is back on the list.
    QTest::mouseClick(s->btnNao, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"comPosVenda"_s), 0);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);

    abreScript(f, venda);
    // Ten minutes later, 09:40, so that dtInicio can be told apart from the 09:30 set in SetUp.
    const QDateTime recusa = inicio.addSecs(600);
    setClock(recusa);
    dialogs->onModal(u"TfrmRejeicaoAtendimento"_s, [](QDialog& d) {
        auto& r = static_cast<TfrmRejeicaoAtendimento&>(d);
        // The combo needs its entries before the search: findData gives -1 for a missing id, and
        // setting that index would leave no outcome selected.
        r.MontaStatus();
        r.cmbStatus->setCurrentIndex(r.cmbStatus->findData(3)); // "NÃO ATENDEU"
        r.edtObservacao->setPlainText(u"CAIXA POSTAL"_s);
        return int(mrOk);
    });
    QTest::mouseClick(s->btnNao, Qt::LeftButton);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_EQ(scalar(u"SELECT idStatusPosVenda FROM comPosVenda WHERE idVenda = :v"_s,
                     {{u"v"_s, venda}})
                      .toInt(),
              3);
    // toInt() turns NULL into 0, so only isNull() can tell a call without a grade from one graded
    // 0.
    EXPECT_TRUE(scalar(u"SELECT nnNPS FROM comPosVenda"_s).isNull());
    EXPECT_EQ(scalar(u"SELECT dsObservacoes FROM comPosVenda"_s).toString(), u"CAIXA POSTAL"_s);
    EXPECT_EQ(scalar(u"SELECT dtInicio FROM comPosVenda"_s).toDateTime(), recusa);

    // "NÃO ATENDEU" still takes a call: the second one finishes the same record.
    abreScript(f, venda);
    // The consent question is offered again for status 3, whereas a sale with status 2 no longer
    // shows it.
    EXPECT_TRUE(s->gbResposta->isVisibleTo(s));
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    responde(s, 3, 3, 2);
    QTest::mouseClick(s->pnlNota[10], Qt::LeftButton);
    dialogs->answer(mrYes, u"Tem certeza que deseja finalizar o atendimento ?"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);
    // Still one row: the second call turned status 3 into 2 and filled in the grade. The queries
    // below have no WHERE and rely on this.
    EXPECT_EQ(contaLinhas(u"comPosVenda"_s), 1);
    EXPECT_EQ(scalar(u"SELECT idStatusPosVenda FROM comPosVenda"_s).toInt(), 2);
    EXPECT_EQ(scalar(u"SELECT nnNPS FROM comPosVenda"_s).toInt(), 10);
    EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 3);
}

TEST_F(ChamadaScript, AFailedSaveSaysSoAndKeepsTheCallOpen) {
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    TAbaScript* s = f.tbsScript;
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    // Every answer and the grade are given, so neither of the checks before the confirmation can
    // stop the attempt and the failure comes from the save itself.
    responde(s, 2, 2, 2);
    QTest::mouseClick(s->pnlNota[7], Qt::LeftButton);
    // Another workstation finished this sale meanwhile.
    exec(u"INSERT INTO comPosVenda (idVenda, idStatusPosVenda, idUsuario, nnNPS) VALUES (:v, 2, 1, 5)"_s,
         {{u"v"_s, venda}});
    dialogs->answer(mrYes, u"Tem certeza que deseja finalizar o atendimento ?"_s);
    dialogs->answer(mrOk, u"Não foi possível gravar o atendimento!"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);
    EXPECT_TRUE(s->flRespondendo);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsScript);
    EXPECT_EQ(s->AvaliacaoResposta.size(), 3);
    // The operator's answers survive the failed save, so nothing has to be asked again.
    EXPECT_EQ(escolha(s, "produto")->ItemIndex(), 2);
    // The save is all or nothing: when the sale's record cannot be written, none of the three
    // answers stays behind.
    EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 0);
    // The grade already stored, 5, wins; the 7 given in this window must not overwrite it.
    EXPECT_EQ(scalar(u"SELECT nnNPS FROM comPosVenda"_s).toInt(), 5);

    // Cancelled after the question, the call ends and writes nothing.
    dialogs->answer(mrYes, u"Tem certeza que deseja cancelar o atendimento ?"_s);
    QTest::mouseClick(s->btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(s->flRespondendo);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
}

TEST_F(ChamadaScript, TheSecondCallInTheWindowStartsWithoutTheFirstOnesGrade) {
    // Another sale for another customer, opened later in the same window so that anything left
    // over from the first call would show.
    const int segunda = novaVenda(1002, loja, novoCliente(u"JOÃO"_s, u"11144477735"_s, 2));
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    TAbaScript* s = f.tbsScript;
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    responde(s, 3, 3, 3);
    QTest::mouseClick(s->pnlNota[8], Qt::LeftButton);
    dialogs->answer(mrYes, u"Tem certeza que deseja finalizar o atendimento ?"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);
    // Stops here if the first call was not saved, since the final count of 1 would then mean
    // nothing.
    ASSERT_EQ(contaLinhas(u"comPosVenda"_s), 1);

    abreScript(f, segunda);
    // This caption stands for "no grade yet". It is checked on opening and again after consent, as
    // either step could bring back the 8.
    EXPECT_EQ(s->lblNotaNPS->text(), u"CLIQUE NA NOTA"_s);
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    EXPECT_EQ(s->lblNotaNPS->text(), u"CLIQUE NA NOTA"_s);
    EXPECT_FALSE(s->edtNPS->isEnabled());
    responde(s, 3, 3, 3);
    // All questions are answered, so only the missing grade can stop this attempt. Had the 8 been
    // carried over, the confirmation would appear instead and a second row could be saved.
    dialogs->answer(mrOk, u"Verifique a nota NPS!"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);
    EXPECT_TRUE(s->flRespondendo);
    EXPECT_EQ(contaLinhas(u"comPosVenda"_s), 1);
}

// The questions stand in the script's order and Tab walks them in that
// order, the NPS block between the others and the NPS questions.
TEST_F(ChamadaScript, TabWalksTheQuestionsInTheScriptsOrder) {
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    TAbaScript* s = f.tbsScript;
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    ASSERT_EQ(s->AvaliacaoResposta.size(), 3);
    // Lets the posted layout and show events run before positions and focus order are read.
    QApplication::processEvents();
    // The panel (question or NPS block) each control that takes Tab belongs to, in the order Tab reaches them.
    auto painelDe = [s](QWidget* w) -> QString {
        // Climbs from the control to the nearest question panel or the NPS block; controls outside
        // them reach the tab or the top and give an empty name.
        for (; w && w != s; w = w->parentWidget())
            if (w->objectName().startsWith(u"pnlPergunta"_s) || w == s->pnlNPS)
                return w->objectName();
        return {};
    };
    QStringList ordem;
    QWidget* inicio = s->pnlNPS->parentWidget();
    // Qt keeps the focus chain as a ring over the whole window, so the walk ends when it returns
    // to its start. Here inicio is the questionnaire's container, hiding the fixture's QDateTime
    // of the same name.
    for (QWidget* w = inicio->nextInFocusChain(); w != inicio; w = w->nextInFocusChain()) {
        // The chain also holds widgets that Tab skips, such as labels and containers.
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        const QString p = painelDe(w);
        // A panel is noted at its first control only, so the several controls inside one question
        // yield a single entry.
        if (!p.isEmpty() && (ordem.isEmpty() || ordem.last() != p) && !ordem.contains(p))
            ordem << p;
    }
    const QString atendimento = u"pnlPergunta"_s + QString::number(perguntas["atendimento"]);
    const QString produto = u"pnlPergunta"_s + QString::number(perguntas["produto"]);
    const QString indicaria = u"pnlPergunta"_s + QString::number(perguntas["indicaria a loja"]);
    EXPECT_EQ(ordem, (QStringList{atendimento, produto, u"pnlNPS"_s, indicaria}));
    // Compares the Tab order with the order on screen, so that neither can change without the
    // other.
    EXPECT_EQ(ordemDosPaineis(s), ordem);
    // Ends the open call before the window is destroyed.
    dialogs->answer(mrYes, u"Tem certeza que deseja cancelar o atendimento ?"_s);
    QTest::mouseClick(s->btnCancelar, Qt::LeftButton);
}

// In the work area of a 1366 x 768 screen (less the desktop's panel, the
// main window's title, menu, toolbar and status bar, and the child's own
// frame), the presentation with the consent question keeps the customer's
// rows and the script's texts whole: the page scrolls instead.
TEST_F(ChamadaScript, TheCustomersPanelKeepsItsRowsInTheWorkAreaOfAShopScreen) {
    // Six runs, each height both maximised and as a normal subwindow, because the two get their
    // size in different ways; SCOPED_TRACE names the failing one, for example "560 px, maximised".
    for (const bool maximizada : {true, false}) {
        for (const int altura : {620, 560, 520}) {
            SCOPED_TRACE(QStringLiteral("%1 px%2")
                                 .arg(altura)
                                 .arg(maximizada ? u", maximised"_s : QString())
                                 .toStdString());
            QMdiArea area;
            area.resize(1366, altura);
            area.show();
            auto* f = new TfrmRelacionamentoCliente;
            // addSubWindow takes over the form, so deleting sub at the end of the run deletes f
            // with it.
            QMdiSubWindow* sub = area.addSubWindow(f);
            if (maximizada)
                sub->showMaximized();
            else
                sub->show();
            // One pass is not enough: handling a layout request can post further ones, so a few
            // rounds let the sizes settle before they are measured.
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            abreScript(*f, venda);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            TAbaScript* s = f->tbsScript;
            ASSERT_TRUE(s->gbResposta->isVisibleTo(s));
            // The subwindow may not outgrow the visible area, so missing height has to be made up
            // by scrolling inside the page.
            EXPECT_LE(sub->height(), area.viewport()->height());
            // A field lower than its minimum size hint would have its text cut off, which is how a
            // squeezed row shows itself.
            for (QLineEdit* e : f->gbCliente->findChildren<QLineEdit*>())
                EXPECT_GE(e->height(), e->minimumSizeHint().height())
                        << e->objectName().toStdString();
            for (QPlainTextEdit* m :
                 {s->memApresentacao, s->memRelacionamento, s->memDesenvolvimento})
                EXPECT_GE(m->height(), m->minimumHeight()) << m->objectName().toStdString();
            EXPECT_GE(s->btnSim->height(), s->btnSim->minimumSizeHint().height());
            delete sub;
        }
    }
}

// The name stays MARIA while the flag changes, which proves that the address follows flMasculino
// and not the name.
TEST_F(ChamadaScript, AMaleCustomerIsAddressedAsSuch) {
    exec(u"UPDATE tbgPessoaFisica SET flMasculino = 1 WHERE idPessoa = :p"_s, {{u"p"_s, cliente}});
    TfrmRelacionamentoCliente f;
    abreScript(f, venda);
    EXPECT_EQ(f.tbsScript->memRelacionamento->toPlainText(),
              u"- É o senhor MARIA DA SILVA que está falando ?\n- Tudo bem com o senhor ?"_s);
    EXPECT_TRUE(f.tbsScript->memDesenvolvimento->toPlainText().contains(
            u"perguntas para o senhor, prometo"_s));
}

} // namespace
