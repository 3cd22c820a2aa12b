// The call centre's "Cobrança" and "Feedback" tabs.
#include "PosVendaTest.h"
#include "core/FormRegistry.h"
#include "core/ufrmSimples.h"
#include "receivables/duplicatas/ufrmObservacaoCobranca.h"
#include "relationship/posvenda/AbaCobranca.h"
#include "relationship/posvenda/AbaFeedback.h"
#include "relationship/posvenda/ufrmFeedbackVenda.h"
#include "relationship/posvenda/ufrmRelacionamentoCliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the receivables' agreement form: it answers as told.
class AcordoTeste : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(bool flCadVenda MEMBER flCadVenda)
    Q_PROPERTY(bool flVenda MEMBER flVenda)
    Q_PROPERTY(int idVenda MEMBER idVenda)
    Q_PROPERTY(bool flAcordoEfetuado MEMBER flAcordoEfetuado)
public:
    // The object name is what the tests script the dialog by: their modal handler is registered
    // for frmAcordo, while the form registry knows the class as TfrmAcordo.
    explicit AcordoTeste(QWidget* parent = nullptr) : TfrmSimples(parent) {
        setObjectName(u"frmAcordo"_s);
    }
    // The four members are exposed as Qt properties, so both the tab and a test handler holding a
    // plain QDialog can reach them by name without knowing this class.
    bool flCadVenda = false;
    bool flVenda = false;
    int idVenda = 0;
    bool flAcordoEfetuado = false;
};

// Starts every test with one sale that has one open instalment, seen by a user holding operation
// 100000118 at 09:00 on 20 May 2026. The tests log in again when they need a further operation.
class AbasRelacionamento : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000118}, u"OPERADORA"_s);
        hoje = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
        setClock(hoje);
        // The clock and the server date are set to the same moment, so "today" is 20 May whichever
        // of the two the code under test reads.
        Local->dtServidor = hoje;
        loja = novaLoja(10, u"LOJA CENTRO"_s, true);
        Local->idLoja = loja;
        venda = novaVenda(1001, loja, novoCliente(u"ANA"_s, u"52998224725"_s, 1), 0,
                          QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        // Payment date and paid value are left out and stay null, which makes the instalment open.
        // The agreement test needs that for its first, accepted click.
        exec(u"INSERT INTO tbgFatura (idVenda, cdReferencia, dtVencimento, vlFatura) VALUES (:v, '1/1', '2026-06-01', 100)"_s,
             {{u"v"_s, venda}});
        FormRegistry::instance().add<AcordoTeste>(u"TfrmAcordo"_s);
    }
    // Chooses the sale before changing tabs, because a tab works on the current row of the sale
    // list. An ASSERT that fails here ends this helper, not the calling test.
    void abre(TfrmRelacionamentoCliente& f, QWidget* aba) {
        f.show();
        ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, venda));
        f.PGC->setCurrentWidget(aba);
    }
    QDateTime hoje;
    int loja = 0;
    int venda = 0;
};

TEST_F(AbasRelacionamento, ANoteIsWrittenWithItsReminderOnlyWhenTicked) {
    TfrmRelacionamentoCliente f;
    abre(f, f.tbsCobranca);
    for (const bool lembrete : {true, false}) {
        SCOPED_TRACE(lembrete ? "with a reminder" : "without a reminder");
        // The handler and the answer below are queued before the click, since the click returns
        // only after the form and the message have been dealt with. The flag is captured by value
        // for that later run.
        dialogs->onModal(u"TfrmObservacaoCobranca"_s, [lembrete](QDialog& d) {
            auto& o = static_cast<TfrmObservacaoCobranca&>(d);
            o.edtObservacao->setPlainText(u"CLIENTE PROMETEU PAGAR"_s);
            o.chkLembrete->setChecked(lembrete);
            // The date is set in both passes, so it is the tick alone that decides whether it is
            // stored: of the two notes, one ends with a null dtLembrete.
            o.dedtLembrete->setDate(QDate(2026, 5, 20));
            return int(mrOk);
        });
        dialogs->answer(mrOk, u"Observação adicionada com sucesso!"_s);
        QTest::mouseClick(f.tbsCobranca->btnNovoRegistro, Qt::LeftButton);
    }
    EXPECT_EQ(f.tbsCobranca->lsvCobranca->topLevelItemCount(), 2);
    EXPECT_EQ(colunaLista(f.tbsCobranca->lsvCobranca, 2),
              (QStringList{u"CLIENTE PROMETEU PAGAR"_s, u"CLIENTE PROMETEU PAGAR"_s}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM comObservacoesCobranca WHERE dtLembrete IS NULL"_s)
                      .toInt(),
              1);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM comObservacoesCobranca WHERE idFuncionario = :u"_s,
                     {{u"u"_s, Local->idUsuario}})
                      .toInt(),
              2);

    // The reminder due today brings the sale into the reminder list.
    TfrmRelacionamentoCliente lembretes;
    // Set before show(), so that the first load of the list already runs in reminder mode. The
    // sale has two notes but one reminder, and gives one row.
    lembretes.setProperty("flNotificando", true);
    lembretes.show();
    EXPECT_EQ(lembretes.qryVendas->RecordCount(), 1);
}

TEST_F(AbasRelacionamento, ANoteIsDeletedOnlyAfterTheQuestionAndAFailureIsShown) {
    TfrmRelacionamentoCliente f;
    abre(f, f.tbsCobranca);
    exec(u"INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtObservacao, dsObservacao) VALUES (:v, :u, :d, 'LIGAR DEPOIS')"_s,
         {{u"v"_s, venda}, {u"u"_s, Local->idUsuario}, {u"d"_s, hoje}});
    // The note went into the table behind the form's back, after the tab was opened, so the tab
    // has to be told to read its list again.
    f.tbsCobranca->Mostra();
    QTreeWidget* lista = f.tbsCobranca->lsvCobranca;
    // With no row selected the click ends in this message and the delete question is not asked.
    dialogs->answer(mrOk, u"Selecione ao menos um registo!"_s);
    QTest::mouseClick(f.tbsCobranca->btnExcluiRegistro, Qt::LeftButton);

    selecionaLinha(lista, 0);
    dialogs->answer(mrNo, u"Tem certeza que deseja excluir o registro selecionado ?"_s);
    QTest::mouseClick(f.tbsCobranca->btnExcluiRegistro, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"comObservacoesCobranca"_s), 1);

    // Another workstation removed it meanwhile.
    exec(u"DELETE FROM comObservacoesCobranca"_s);
    // The list still shows the row that is gone from the table, so it can be selected and the
    // question is asked as usual. The failure shows up in the delete itself.
    selecionaLinha(lista, 0);
    dialogs->answer(mrYes, u"Tem certeza que deseja excluir o registro selecionado ?"_s);
    dialogs->answer(mrOk, u"Não foi possível excluir o registro!"_s);
    QTest::mouseClick(f.tbsCobranca->btnExcluiRegistro, Qt::LeftButton);
    // An empty list shows that the tab reads the table again after a failed delete too, and so
    // drops the stale row.
    EXPECT_EQ(lista->topLevelItemCount(), 0);
}

TEST_F(AbasRelacionamento,
       ANewAgreementIsRefusedForNegotiatedOrCancelledSalesAndWithoutOpenInstalments) {
    TfrmRelacionamentoCliente f;
    abre(f, f.tbsCobranca);
    // The form must arrive with flCadVenda set and with the chosen sale's id. Setting
    // flAcordoEfetuado before closing is how it reports that an agreement was made.
    dialogs->onModal(u"frmAcordo"_s, [this](QDialog& d) {
        EXPECT_TRUE(d.property("flCadVenda").toBool());
        EXPECT_EQ(d.property("idVenda").toInt(), venda);
        d.setProperty("flAcordoEfetuado", true);
        return int(mrOk);
    });
    QTest::mouseClick(f.tbsCobranca->btnNovoAcordo, Qt::LeftButton);
    // Negotiated now: a second one waits for the list to be read again.
    dialogs->answer(mrOk, u"Esta venda não pode ser negociada!"_s);
    QTest::mouseClick(f.tbsCobranca->btnNovoAcordo, Qt::LeftButton);

    // Both cases run with every instalment paid. The cancelled sale still gets the "cannot be
    // negotiated" message, so the sale's status is checked before its open instalments. The second
    // case sets the status back to 1, which leaves the paid instalments as the reason for refusal.
    const struct Case {
        const char* nome;
        const char* sql;
        const char* mensagem;
    } casos[] = {
            {"cancelled", "UPDATE tbgVenda SET idStatusFinanceiro = 3",
             "Esta venda não pode ser negociada!"},
            {"every instalment paid", "UPDATE tbgVenda SET idStatusFinanceiro = 1",
             "Não existem faturas em aberto!"},
    };
    exec(u"UPDATE tbgFatura SET dtPago = '2026-05-02', vlPago = 100"_s);
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QString::fromUtf8(c.sql));
        // Button1 reads the list again, which brings in the new status and ends the block left by
        // the first agreement. The sale is located afresh before the tab is opened, as the reload
        // may leave another row current.
        f.PGC->setCurrentWidget(f.tbsLista);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, venda));
        f.PGC->setCurrentWidget(f.tbsCobranca);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbsCobranca->btnNovoAcordo, Qt::LeftButton);
    }
}

TEST_F(AbasRelacionamento, FeedbackIsGroupedAndOnlyHoldersOfTheOperationDeleteIt) {
    // The second argument tells a complaint from a compliment: false puts the feedback under
    // grpElogios, true under grpReclamacoes.
    const int elogio = novoTipoFeedback(u"BOM ATENDIMENTO"_s, false);
    novoTipoFeedback(u"ATRASO"_s, true);
    novoFeedback(venda, elogio, hoje.addDays(-1), u"GOSTOU"_s);
    TfrmRelacionamentoCliente f;
    abre(f, f.tbsFeedback);
    EXPECT_FALSE(f.tbsFeedback->btnExcluiRegistro->isEnabled());

    dialogs->onModal(u"TfrmFeedbackVenda"_s, [](QDialog& d) {
        auto& fb = static_cast<TfrmFeedbackVenda&>(d);
        // The combo is filled first, so that findText has the ATRASO entry to find; for a missing
        // text it returns -1 and nothing would be chosen.
        fb.MontaFeedback();
        fb.cmbFeedback->setCurrentIndex(fb.cmbFeedback->findText(u"ATRASO"_s));
        fb.edtObservacao->setPlainText(u"DEMOROU"_s);
        return int(mrOk);
    });
    dialogs->answer(mrOk, u"Observação adicionada com sucesso!"_s);
    QTest::mouseClick(f.tbsFeedback->btnNovoRegistro, Qt::LeftButton);
    ASSERT_EQ(f.tbsFeedback->grpElogios->childCount(), 1);
    ASSERT_EQ(f.tbsFeedback->grpReclamacoes->childCount(), 1);
    EXPECT_EQ(f.tbsFeedback->grpReclamacoes->child(0)->text(2), u"DEMOROU"_s);
    // Feedback typed in on this tab is stored with flScriptFeedback 0.
    EXPECT_EQ(scalar(u"SELECT flScriptFeedback FROM comFeedback WHERE dsObservacao = 'DEMOROU'"_s)
                      .toInt(),
              0);

    // The same operation as before plus 100000144, the one that allows deleting. Mostra() follows
    // because the button's state is worked out when the tab is shown.
    logaCom({100000118, 100000144});
    f.tbsFeedback->Mostra();
    EXPECT_TRUE(f.tbsFeedback->btnExcluiRegistro->isEnabled());
    QTreeWidgetItem* it = f.tbsFeedback->grpElogios->child(0);
    f.tbsFeedback->lsvFeedback->setCurrentItem(it);
    it->setSelected(true);
    dialogs->answer(mrYes, u"Tem certeza que deseja excluir o registro selecionado ?"_s);
    QTest::mouseClick(f.tbsFeedback->btnExcluiRegistro, Qt::LeftButton);
    EXPECT_EQ(f.tbsFeedback->grpElogios->childCount(), 0);
    // Two feedbacks existed, the compliment and the new complaint; the complaint must survive.
    EXPECT_EQ(contaLinhas(u"comFeedback"_s), 1);
}

} // namespace

#include "test_relacionamento_abas.moc"
