// The call centre's sale list, its filters, its reminder mode, and the
// customer's data, instalments and history of the chosen sale.
#include "PosVendaTest.h"
#include "core/FiltroRelatorio.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "relationship/posvenda/AbaScript.h"
#include "relationship/posvenda/PosVendaLista.h"
#include "relationship/posvenda/ufrmRelacionamentoCliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three sales make up the list the tests expect: v1 (1001) and v2 (1002) of the user's own store,
// and v3 (2001) of a second store the user may see. Two more, 2002 and 3001, must stay out of
// every result. A change to any of these rows shifts the expected lists of several tests.
class RelacionamentoLista : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000118}, u"OPERADORA"_s);
        hoje = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
        setClock(hoje);
        Local->dtServidor = hoje;
        // The last argument says whether the store is one of the user's. The third store gets
        // false, and its sale 3001 must not be listed even when all stores are chosen.
        centro = novaLoja(10, u"LOJA CENTRO"_s, true);
        norte = novaLoja(20, u"LOJA NORTE"_s, true);
        const int alheia = novaLoja(30, u"LOJA ALHEIA"_s, false);
        Local->idLoja = centro;
        shopping = novaUnidade(centro, u"QUIOSQUE"_s);
        ana = novoCliente(u"ANA"_s, u"52998224725"_s, 1);
        // Sex, mobile number and e-mail are set here because the tab test reads them back from the
        // customer's fields.
        exec(u"UPDATE tbgPessoaFisica SET flMasculino = 0 WHERE idPessoa = :p"_s, {{u"p"_s, ana}});
        exec(u"UPDATE tbgPessoa SET cdTelefoneC1 = '19987654321', dsEmail = 'ana@exemplo.com' WHERE idPessoa = :p"_s,
             {{u"p"_s, ana}});
        const int beto = novoCliente(u"BETO"_s, u"11144477735"_s, 2);
        const int empresa = novoCliente(u"EMPRESA LTDA"_s, u"11222333000181"_s, 3);
        v1 = novaVenda(1001, centro, ana, 0, QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        // v2 falls in the last minute of 10 May and v3 at midnight of the 11th. A period that ends
        // on the 10th must take the first and leave the second, so these two times guard the upper
        // limit of the date filter.
        v2 = novaVenda(1002, centro, beto, shopping, QDateTime(QDate(2026, 5, 10), QTime(23, 59)));
        v3 = novaVenda(2001, norte, beto, 0, QDateTime(QDate(2026, 5, 11), QTime(0, 0)));
        novaVenda(2002, norte, empresa, 0,
                  QDateTime(QDate(2026, 5, 12), QTime(0, 0))); // a company: not called
        novaVenda(3001, alheia, ana, 0,
                  QDateTime(QDate(2026, 5, 13), QTime(0, 0))); // not the user's store
        // 1001: answered with a dissatisfied answer and a final evaluation; 1002: refused.
        const int script =
                scalar(u"INSERT INTO comScriptAtendimento (dsTitulo) VALUES ('S') RETURNING idScript"_s)
                        .toInt();
        const int pergunta =
                scalar(u"INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta) VALUES (:s, 1, 'P') RETURNING idScriptPergunta"_s,
                       {{u"s"_s, script}})
                        .toInt();
        const int elogio = novoTipoFeedback(u"BOM"_s, false);
        const int reclamacao = novoTipoFeedback(u"RUIM"_s, true);
        // This complaint is also stored in the call record of v1 as its idFeedback, which makes it
        // the final evaluation and not just a feedback of the sale.
        const int avaliacao = novoFeedback(v1, reclamacao, hoje);
        const int pv1 =
                scalar(u"INSERT INTO comPosVenda (idVenda, idStatusPosVenda, idFeedback) VALUES (:v, 2, :f) RETURNING idPosVenda"_s,
                       {{u"v"_s, v1}, {u"f"_s, avaliacao}})
                        .toInt();
        // A satisfaction of 1 is what the dissatisfied filter looks for; no other sale has an
        // answer.
        exec(u"INSERT INTO comPosVendaResposta (idPosVenda, idScriptPergunta, nnSatisfacao) VALUES (:pv, :p, 1)"_s,
             {{u"pv"_s, pv1}, {u"p"_s, pergunta}});
        exec(u"INSERT INTO comPosVenda (idVenda, idStatusPosVenda) VALUES (:v, 4)"_s,
             {{u"v"_s, v2}});
        // The compliment belongs to the sale, but the call record below does not point to it. So
        // 2001 counts as having a compliment and, at the same time, as answered without a final
        // evaluation.
        novoFeedback(v3, elogio, hoje);
        // 2001 was answered without a final evaluation.
        exec(u"INSERT INTO comPosVenda (idVenda, idStatusPosVenda) VALUES (:v, 2)"_s,
             {{u"v"_s, v3}});
    }
    // Walks the form's own query and leaves it at the end. A test that needs a certain sale
    // afterwards has to locate it again.
    static QStringList codigos(TfrmRelacionamentoCliente& f) {
        QStringList out;
        for (f.qryVendas->First(); !f.qryVendas->Eof(); f.qryVendas->Next())
            out << f.qryVendas->FieldByName(u"cdVenda"_s).AsString();
        return out;
    }
    // findText gives -1 for an unknown text, and setting that index would clear the combo; the
    // assertion stops before it and names the text that is missing.
    static void escolhe(QComboBox* cmb, const QString& texto) {
        const int i = cmb->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        cmb->setCurrentIndex(i);
    }
    QDateTime hoje;
    int centro = 0, norte = 0, shopping = 0, ana = 0, v1 = 0, v2 = 0, v3 = 0;
};

TEST_F(RelacionamentoLista, TheListHoldsTheNaturalPersonSalesOfTheUsersStoresNewestFirst) {
    TfrmRelacionamentoCliente f;
    f.show();
    EXPECT_EQ(f.cmbLoja->currentText(), u"LOJA CENTRO"_s); // the user's store
    EXPECT_EQ(f.edtInicio->text(), u"01/05/2026"_s);
    EXPECT_EQ(f.edtFinal->text(), u"31/05/2026"_s);
    EXPECT_EQ(codigos(f), (QStringList{u"1002"_s, u"1001"_s}));
    // Index 0 stands for all stores. setCurrentIndex does not emit activated(), which Qt keeps for
    // a choice made by the user, so the signal is sent by hand to make the form react.
    f.cmbLoja->setCurrentIndex(0);
    emit f.cmbLoja->activated(0);
    EXPECT_EQ(f.cmbUnidade->count(), 1);
    // The second store adds 2001, the newest, at the top. Sale 2002 of the same store is missing
    // because its customer is a company.
    EXPECT_EQ(codigos(f), (QStringList{u"2001"_s, u"1002"_s, u"1001"_s}));
    // A sale nobody called is pending.
    exec(u"DELETE FROM comPosVendaResposta"_s);
    // The answers went first because they point to the call record. Now v1 has no record at all,
    // which is what pending means here.
    exec(u"DELETE FROM comPosVenda WHERE idVenda = :v"_s, {{u"v"_s, v1}});
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, v1));
    // No row holds this status: the list itself supplies 6 and PENDENTE for a sale without a call
    // record, and lets it be answered.
    EXPECT_EQ(f.qryVendas->FieldByName(u"idStatusPosVenda"_s).AsInteger(), 6);
    EXPECT_EQ(f.qryVendas->FieldByName(u"nmStatusPosVenda"_s).AsString(), u"PENDENTE"_s);
    EXPECT_TRUE(f.qryVendas->FieldByName(u"flPermiteResponder"_s).AsBoolean());
}

TEST_F(RelacionamentoLista, EachFilterNarrowsTheList) {
    TfrmRelacionamentoCliente f;
    f.show();
    // With all stores chosen the unfiltered list is 2001, 1002 and 1001, and each case below
    // narrows these three.
    f.cmbLoja->setCurrentIndex(0);
    emit f.cmbLoja->activated(0);
    // Each case sets one filter and names the sales that must remain. Pending finds none, since
    // all three sales have a call record. Finished finds v1 and v3, both of status 2, while "SEM
    // FEEDBACK" keeps only v3, whose record has no final evaluation. The unit filter keeps v2, the
    // one sale made at the kiosk.
    const struct Case {
        const char* nome;
        std::function<void(TfrmRelacionamentoCliente&)> ajusta;
        QStringList vendas;
    } casos[] = {
            {"status pending finds the sales without a record",
             [](auto& f) { escolhe(f.cmbStatus, u"PENDENTE"_s); },
             {}},
            {"a refusal status",
             [](auto& f) { escolhe(f.cmbStatus, u"RECUSOU O ATENDIMENTO"_s); },
             {u"1002"_s}},
            {"finished",
             [](auto& f) { escolhe(f.cmbStatus, u"CONCLUÍDA"_s); },
             {u"2001"_s, u"1001"_s}},
            {"answered without a final evaluation",
             [](auto& f) { escolhe(f.cmbStatus, u"Atendidas (SEM FEEDBACK)"_s); },
             {u"2001"_s}},
            {"dissatisfied", [](auto& f) { f.chkInsatisfacao->setChecked(true); }, {u"1001"_s}},
            {"with a compliment", [](auto& f) { f.cmbFeedback->setCurrentIndex(1); }, {u"2001"_s}},
            {"with a complaint", [](auto& f) { f.cmbFeedback->setCurrentIndex(2); }, {u"1001"_s}},
            {"without feedback", [](auto& f) { f.cmbFeedback->setCurrentIndex(3); }, {u"1002"_s}},
            {"sales of a unit", [](auto& f) { f.chkAtendimento->setChecked(true); }, {u"1002"_s}},
            {"a sale code", [](auto& f) { f.iedtVenda->setValor(2001); }, {u"2001"_s}},
            {"a code of no sale", [](auto& f) { f.iedtVenda->setValor(999); }, {}},
            {"one day is the whole day",
             [](auto& f) {
                 // The same day at both ends: 1002, sold at 23:59 on the 10th, is in, and 2001,
                 // sold at 00:00 on the 11th, is out.
                 f.chkFiltroData->setChecked(true);
                 f.edtInicio->setText(u"10/05/2026"_s);
                 f.edtFinal->setText(u"10/05/2026"_s);
             },
             {u"1002"_s}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every filter goes back to neutral first, or a case would inherit the one before it. A
        // sale code of 0 means no code. The date texts need no reset, as they do not count while
        // the box is unticked.
        f.cmbStatus->setCurrentIndex(0);
        f.chkInsatisfacao->setChecked(false);
        f.cmbFeedback->setCurrentIndex(0);
        f.chkAtendimento->setChecked(false);
        f.iedtVenda->setValor(0);
        f.chkFiltroData->setChecked(false);
        c.ajusta(f);
        // Changing a filter does not count until the list is read again, which is what this button
        // does.
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_EQ(codigos(f), c.vendas);
    }
}

TEST_F(RelacionamentoLista, WrongDatesAreRefusedBeforeTheListReloads) {
    TfrmRelacionamentoCliente f;
    f.show();
    f.chkFiltroData->setChecked(true);
    EXPECT_TRUE(f.edtInicio->isEnabled());
    // 31 February has the right shape but is no date, so checking the format alone would let it
    // through.
    f.edtInicio->setText(u"31/02/2026"_s);
    dialogs->answer(mrOk, u"Verifique a Data Inicio Informada!"_s);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // The start is put right first; otherwise the click would stop at it again and never reach the
    // end date, which is now an empty mask.
    f.edtInicio->setText(u"01/05/2026"_s);
    f.edtFinal->setText(u"  /  /    "_s);
    dialogs->answer(mrOk, u"Verifique a Data Final Informada!"_s);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // Both clicks were refused, so the list still holds what it had when the form opened.
    EXPECT_EQ(codigos(f), (QStringList{u"1002"_s, u"1001"_s}));
}

TEST_F(RelacionamentoLista,
       InReminderModeTheListHoldsTheSalesWithARemindersDueTodayWhateverTheFilters) {
    // A reminder of another user counts; one of another day does not; a sale with two counts once.
    for (const auto& [venda, quando] : {std::pair{v2, QDateTime(QDate(2026, 5, 20), QTime(18, 0))},
                                        std::pair{v2, QDateTime(QDate(2026, 5, 20), QTime(8, 0))},
                                        std::pair{v3, QDateTime(QDate(2026, 5, 21), QTime(8, 0))}})
        exec(u"INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtLembrete) VALUES (:v, 999, :d)"_s,
             {{u"v"_s, venda}, {u"d"_s, quando}});
    TfrmRelacionamentoCliente f;
    // Has to be set before show(), which loads the list for the first time.
    f.setProperty("flNotificando", true);
    f.show();
    EXPECT_EQ(codigos(f), QStringList{u"1002"_s});
    // 1002 is a refused call, so this status would normally hide it. That it stays shows that
    // reminder mode ignores the filters.
    escolhe(f.cmbStatus, u"CONCLUÍDA"_s);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(codigos(f), QStringList{u"1002"_s});
    // v2 has two reminders today, at 08:00 and at 18:00, and yet comes as one row with a count of
    // 1.
    EXPECT_EQ(f.qryVendas->FieldByName(u"qtLembretes"_s).AsInteger(), 1);
}

TEST_F(RelacionamentoLista, TheOtherTabsOpenOnlyOverAListWithSalesAndShowTheChosenSale) {
    TfrmRelacionamentoCliente f;
    f.show();
    // No sale has this code, so the list is empty and the click on the fourth tab must leave the
    // user on the list.
    f.iedtVenda->setValor(999);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QTabBar* abas = f.PGC->tabBar();
    // A real click on the tab bar, to go the way the user goes instead of setting the page from
    // code.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(3).center());
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);

    f.iedtVenda->setValor(0);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, v1));
    // The order is 1002, 1001, so v1 is row 1. It was located first because the form opens the
    // tabs for the query's current row.
    emit f.dbgVendas->rowActivated(1);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsScript);
    EXPECT_EQ(f.ChaveID, v1);
    EXPECT_EQ(f.edtCodigo->text(), u"1001"_s);
    EXPECT_EQ(f.edtDataVenda->text(), u"01/05/2026 10:00"_s);
    EXPECT_EQ(f.edtSexo->text(), u"FEMININO"_s);
    // The tabs show formatted values. The eleven digits stored for the CPF come back with dots and
    // dash, and 19987654321 becomes (19) 9 8765-4321.
    EXPECT_EQ(f.edtCPF->text(), u"529.982.247-25"_s);
    EXPECT_EQ(f.edtCelular1->text(), u"(19) 9 8765-4321"_s);
    EXPECT_EQ(f.edtEmail->text(), u"ana@exemplo.com"_s);

    // A call in progress keeps the user on its tab.
    f.tbsScript->flRespondendo = true;
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(0).center());
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsScript);
}

TEST_F(RelacionamentoLista, TheInstalmentsAreColouredByTheirStateAndTheHistoryListsTheEvents) {
    // A null paid value means unpaid and also leaves the payment date null. Any other value, zero
    // included, is stored as paid on the due date.
    auto fatura = [&](const char* ref, const QDate& vencimento, const QVariant& vlPago) {
        exec(u"INSERT INTO tbgFatura (idVenda, cdReferencia, dtVencimento, vlFatura, vlPago, dtPago) VALUES (:v, :r, :d, 100, :p, :dp)"_s,
             {{u"v"_s, v1},
              {u"r"_s, QString::fromLatin1(ref)},
              {u"d"_s, QDateTime(vencimento, QTime(0, 0))},
              {u"p"_s, vlPago},
              {u"dp"_s,
               vlPago.isNull() ? QVariant() : QVariant(QDateTime(vencimento, QTime(0, 0)))}});
    };
    // Paid with zero is how a waived instalment is stored. It is a month overdue, but being waived
    // wins: it must come out grey, not red.
    fatura("1/4", QDate(2026, 4, 20), 0);          // waived, though overdue
    fatura("2/4", QDate(2026, 5, 10), QVariant()); // overdue
    fatura("3/4", QDate(2026, 5, 20), QVariant()); // due today
    fatura("4/4", QDate(2026, 6, 20), QVariant());
    exec(u"INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa) VALUES (:v, 10, ' VENDA ATIVA ', :d, :u)"_s,
         {{u"v"_s, v1},
          {u"d"_s, QDateTime(QDate(2026, 5, 1), QTime(10, 5))},
          {u"u"_s, Local->idUsuario}});
    // The form is created after the rows are in, so the sale's count of open instalments is read
    // with them in place.
    TfrmRelacionamentoCliente f;
    f.show();
    ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, v1));
    f.PGC->setCurrentWidget(f.tbsFaturas);
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 4);
    EXPECT_EQ(colunaLista(f.lsvFaturas, 3).value(0), u"DISPENSADA"_s);
    // In the order of the instalments above: waived, overdue, due today, and due later, which
    // keeps the list's own colour.
    const QColor esperadas[] = {QColor(0x70, 0x70, 0x70), QColor(Qt::red), QColor(0xDA, 0xAF, 0x03),
                                QColor()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QBrush b = f.lsvFaturas->topLevelItem(i)->foreground(0);
        // An item with no colour of its own has a NoBrush brush, whose color() would still answer
        // black. It is turned into an invalid QColor so that it equals the last expected entry.
        EXPECT_EQ(b.style() == Qt::NoBrush ? QColor() : b.color(), esperadas[i]);
    }
    // 2/4, 3/4 and 4/4 are open; the waived one is not, although nothing was paid for it.
    EXPECT_EQ(f.qryVendas->FieldByName(u"qtAbertas"_s).AsInteger(), 3);

    f.PGC->setCurrentWidget(f.tbsHistorico);
    ASSERT_EQ(f.lsvHistorico->topLevelItemCount(), 1);
    EXPECT_EQ(colunaLista(f.lsvHistorico, 0), QStringList{u"01/05/2026 10:05"_s});
    EXPECT_EQ(colunaLista(f.lsvHistorico, 1), QStringList{u"STATUS DA VENDA"_s});
    // The event was stored with a blank at each end, and the history shows it trimmed.
    EXPECT_EQ(colunaLista(f.lsvHistorico, 2), QStringList{u"VENDA ATIVA"_s});
    EXPECT_EQ(colunaLista(f.lsvHistorico, 3), QStringList{u"OPERADORA"_s});
}

// Needs no database or form: the rule is a plain function that is given today's date. The cases
// sit on both sides of the limit, 19, 20 and 21 May against a today of the 20th, and show the
// order of the tests: waived comes before paid, and paid before any look at the due date.
TEST(CorDaFatura, FollowsTheInstalmentsState) {
    const QDate hoje(2026, 5, 20);
    const struct Case {
        const char* nome;
        QDate vencimento;
        bool paga;
        bool dispensada;
        posvenda::CorFatura cor;
    } casos[] = {
            {"waived and overdue", QDate(2026, 5, 1), true, true, posvenda::CorFatura::Dispensada},
            {"unpaid and overdue", QDate(2026, 5, 19), false, false, posvenda::CorFatura::Vencida},
            {"unpaid, due today", hoje, false, false, posvenda::CorFatura::VenceHoje},
            {"unpaid, due later", QDate(2026, 5, 21), false, false, posvenda::CorFatura::Padrao},
            {"paid late", QDate(2026, 5, 1), true, false, posvenda::CorFatura::Padrao},
    };
    for (const Case& c : casos)
        EXPECT_EQ(posvenda::CorDaFatura(c.vencimento, c.paga, c.dispensada, hoje), c.cor) << c.nome;
}

} // namespace
