// A new shop's first day on a new database, made as the program's --init-db
// makes it, demo data included, and worked through the forms by its
// administrator: a sale sends its lens order through the laboratory's and the
// store's work lists to the customer's hands; a warranty request of the day's
// sale; a very dissatisfied call whose e-mail reaches the store; a new agenda
// day with a booking and its sale. Nothing is registered first.
#include "AmbienteTeste.h"
#include "IveloTest.h"
#include "TestDatabase.h"
#include "app/RegisterForms.h"
#include "banking/relatorios/ufrmImpCaixa.h"
#include "core/FormRegistry.h"
#include "core/GeralLogin.h"
#include "core/LabelClicavel.h"
#include "core/ufrmCad_SP.h"
#include "database/Setup.h"
#include "database/procedures/lab/Laboratorio.h"
#include "fakes/PythonFakes.h"
#include "fakes/TestCertificates.h"
#include "laboratory/orders/ufrmAcompanhamentoOS.h"
#include "laboratory/orders/ufrmEscolherImagemLente.h"
#include "laboratory/orders/ufrmMonitoramentoSolicitacoes.h"
#include "laboratory/orders/ufrmSolicitacaoLentes.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/cashdesk/ufrmBaixaFaturas.h"
#include "receivables/cashdesk/ufrmImpRecibo.h"
#include "relationship/agenda/ufrmAgendaAtendimento.h"
#include "relationship/agenda/ufrmAgendarAtendimento.h"
#include "relationship/agenda/ufrmCadAgendamento.h"
#include "relationship/agenda/ufrmConfirmaDadosCliente.h"
#include "relationship/agenda/ufrmSelecionaPessoa.h"
#include "relationship/posvenda/AbaScript.h"
#include "relationship/posvenda/ufrmRelacionamentoCliente.h"
#include "reports/mapavendas/ufrmImpMapaVendas.h"
#include "reports/metas/ufrmdashBoardMeta.h"
#include "sales/GeraFaturas.h"
#include "sales/SolicitacoesLentesVenda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// A control of a form by its object name; the test stops when it is missing.
template <typename T>
T* filho(const QObject* pai, const char* nome) {
    // The search goes down through the whole tree below `pai`, so a control nested in pages and
    // panels is reached from the form itself.
    T* c = pai->findChild<T*>(QLatin1String(nome));
    EXPECT_NE(c, nullptr) << "no " << nome;
    return c;
}

// `findData` compares the data behind each item and gives -1 when none matches. The ASSERT then
// leaves only this helper, with the combo as it was, and the calling test goes on with the failure
// recorded.
void escolhePorChave(QComboBox* cmb, const QVariant& chave) {
    const int i = cmb->findData(chave);
    ASSERT_GE(i, 0) << "no item " << chave.toString().toStdString();
    cmb->setCurrentIndex(i);
}

// Takes the first item whose text contains `parte`, upper and lower case told apart, so `parte`
// must be distinctive enough not to match an earlier item. Without a match the current choice
// stays and the failure is recorded.
void escolhePorTexto(QComboBox* cmb, const QString& parte) {
    for (int i = 0; i < cmb->count(); ++i)
        if (cmb->itemText(i).contains(parte)) {
            cmb->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no item with " << parte.toStdString();
}

// Selects the row of the list whose first column's data is `chave`.
bool selecionaLinha(QTreeWidget* l, qint64 chave) {
    // Only top-level rows are searched. A missing row gives false rather than a failure, so
    // callers wrap the call in ASSERT_TRUE.
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->data(0, Qt::UserRole).toLongLong() == chave) {
            // Qt keeps the current item and the selection apart; setting both gives a form the
            // same row whichever of the two it reads.
            l->setCurrentItem(l->topLevelItem(i));
            l->topLevelItem(i)->setSelected(true);
            return true;
        }
    return false;
}

// Each test starts from a freshly initialised database with its single user logged in. `vende()`
// then makes the sale and leaves its keys in `idVenda` and `cdVenda`, which the rest of the test
// and `daOS` depend on.
class PrimeiroDia : public IveloTest {
protected:
    // The tests' dates hang on this one: the sales map runs from 1 to 30 June 2026, the goals are
    // read for 06/2026, and the credit instalment falls due a month later, on 15 July. Move them
    // together.
    static inline const QDateTime Agora{QDate(2026, 6, 15), QTime(10, 0)};

    // The database --init-db makes: the schema, the demo data, the administrator.
    db::ConnectionSettings novoBanco() override {
        // The set-up runs on a connection local to this function; only the settings are handed
        // back, for the fixture to open its own.
        const db::ConnectionSettings s = TestDatabase::createEmpty();
        db::Connection c;
        c.setSettings(s);
        c.Open();
        // Comes before `initialise`, because `SetUp` expects to find exactly one user in
        // `segUsuario` once the database is ready.
        registraInstalacaoAdministrador();
        EXPECT_TRUE(database::initialise(c, true).fresh);
        return s;
    }

    void SetUp() override {
        IveloTest::SetUp();
        // A fatal failure in the base class only returns from the base `SetUp`, so it has to be
        // looked for here before the connection is used.
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        setClock(Agora);
        // Logged in as the administrator the install made, as the login does.
        const db::ResultSet r = conn().execute(
                u"SELECT U.idPessoa, U.idLoja, U.nmLogin, P.nmPessoa FROM segUsuario U "
                "JOIN tbgPessoa P ON P.idPessoa = U.idPessoa"_s);
        // The inner join also proves that the user has a person's record. The cells below are read
        // by position, in the order of the SELECT.
        ASSERT_EQ(r.rowCount(), 1);
        Local->idUsuario = r.cell(0, 0).toInt();
        Local->idLoja = r.cell(0, 1).toInt();
        Local->nmLogin = r.cell(0, 2).toString();
        Local->Nome = r.cell(0, 3).toString();
        Local->nmLoja = u"LOJA MATRIZ"_s;
        Local->dtServidor = Agora;
        Local->Logado = true;
        // The rights and visible stores are loaded last, once the user and the store are filled
        // in.
        Local->SelecionaOperacoes();
        Local->SelecionaOperacoesLaboratorio();
        Local->ListaVisibilidadeLoja();
    }
    void TearDown() override {
        // `Local` may be null when the set-up stopped early. The log-off comes before the base
        // class takes the environment down.
        if (Local) Local->Logado = false;
        IveloTest::TearDown();
    }

    // The day's sale to the demo customer, of a frame in stock and a lens,
    // made in the sale form; the form stays open on it.
    std::unique_ptr<TfrmCad_SP> vende() {
        std::unique_ptr<TfrmCad_SP> f(
                dynamic_cast<TfrmCad_SP*>(FormRegistry::instance().create(u"TfrmVendaProdutos"_s)));
        // This function returns a value, so the fatal ASSERT macros cannot be used in it. It hands
        // back an empty pointer instead, and each test checks that with ASSERT_TRUE before going
        // on.
        EXPECT_TRUE(f);
        if (!f) return f;
        f->show();
        QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
        // `Op` follows the form's state: `i` while a record is being included, `b` again once it
        // is saved. If saving is refused, the check further down prints the messages the form
        // showed.
        EXPECT_EQ(f->Op, TOperacao::i);
        auto* cpf = filho<QLineEdit>(f.get(), "edtCPF");
        cpf->setText(u"12345678909"_s);
        // `setText` does not raise `editingFinished` as leaving the field would, so the signal is
        // emitted by hand for the form to react to the number.
        emit cpf->editingFinished();
        escolhePorChave(filho<QComboBox>(f.get(), "cmbVendedor"), Local->idUsuario);
        QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
        EXPECT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(u'|').toStdString();
        // The key exists only after the save above, and the product lines below are counted by it.
        // `cdVenda` is the sale's code, the one typed into other forms.
        idVenda = f->ChaveID;
        cdVenda = scalar(u"SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"_s, {{u"v"_s, idVenda}})
                          .toString();

        // The page is brought to the front first, so that its fields are visible when the key
        // presses and clicks reach them.
        filho<QTabWidget>(f.get(), "pgcDados")
                ->setCurrentWidget(filho<QWidget>(f.get(), "tbsProduto"));
        // Stock is asked of the logged-in store, and only for the frame. The ORDER BY makes the
        // choice the same on every run.
        const db::ResultSet armacao =
                conn().execute(u"SELECT P.cdProduto, P.vlVenda FROM tbgProduto P "
                               "JOIN estProdutoLoja PL ON PL.idProduto = P.idProduto "
                               "WHERE P.idGrupo = 1 AND PL.qtAtual > 0 AND PL.idLoja = "_s +
                               QString::number(Local->idLoja) + u" ORDER BY P.cdProduto LIMIT 1"_s);
        const db::ResultSet lente = conn().execute(
                u"SELECT cdProduto, vlVenda FROM tbgProduto WHERE idGrupo = 2 ORDER BY cdProduto LIMIT 1"_s);
        EXPECT_EQ(armacao.rowCount(), 1);
        EXPECT_EQ(lente.rowCount(), 1);
        // Both products go through the same entry fields, one after the other, each ended by its
        // own confirmation.
        for (const db::ResultSet* p : {&armacao, &lente}) {
            auto* codigo = filho<QLineEdit>(f.get(), "bedtcdProduto");
            codigo->setText(p->cell(0, 0).toString());
            // Return on the code comes before the quantity and price, so whatever the form does on
            // finding the product happens first and the values set below are the ones that stand.
            QTest::keyClick(codigo, Qt::Key_Return);
            filho<TIntegerEdt>(f.get(), "iedtQtd")->setValor(1);
            filho<TFloatEdt>(f.get(), "fedtValor")->setValor(p->cell(0, 1).toDouble());
            // With quantity 1 and no discount, the sale is worth the sum of the two list prices: a
            // frame at 300 and a lens at 200 would make 500.
            filho<TFloatEdt>(f.get(), "fedtDesconto")->setValor(0);
            QTest::mouseClick(filho<QToolButton>(f.get(), "tbtConfirma"), Qt::LeftButton);
        }
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM tbgVendaProduto WHERE idVenda = :v"_s,
                         {{u"v"_s, idVenda}})
                          .toInt(),
                  2)
                << dialogs->texts().join(u'|').toStdString();
        return f;
    }

    // `coluna` is joined into the SQL as it is, so it must be a column name written in the test;
    // the sale's key is bound. It suits numeric columns and a sale with one order. A null or
    // missing value comes out as 0.
    qint64 daOS(const QString& coluna) {
        return scalar(u"SELECT "_s + coluna + u" FROM labOS WHERE idVenda = :v"_s,
                      {{u"v"_s, idVenda}})
                .toLongLong();
    }

    // Zero until `vende()` has saved the sale, which is why a test can check it with ASSERT_GT.
    int idVenda = 0;
    QString cdVenda;
};

// Each modal dialog is scripted before the click that opens it, because that click returns only
// when the dialog is done. What the script returns is the dialog's result. Scripts nest where one
// dialog opens another.
TEST_F(PrimeiroDia, ASaleSendsItsLensOrderThroughTheWorkListsToTheCustomer) {
    auto venda = vende();
    ASSERT_TRUE(venda);
    ASSERT_GT(idVenda, 0);

    // The lens order, from the sale's "Laboratório" page: the doctor is
    // registered in the doctors' registration opened in pick mode, the lens
    // type is one of the pictures the database came with.
    filho<QTabWidget>(venda.get(), "pgcDados")
            ->setCurrentWidget(filho<QWidget>(venda.get(), "tbsPedido"));
    // The page belongs to the sale form, so `venda` must stay alive to the end of the test, where
    // this list is read again.
    auto* pagina = filho<TSolicitacoesLentesVenda>(venda.get(), "fraSolicitacoesLentes");
    ASSERT_TRUE(pagina);
    dialogs->onModal(u"frmSolicitacaoLentes"_s, [this](QDialog& d) {
        auto& f = static_cast<TfrmSolicitacaoLentes&>(d);
        d.show();
        // Nothing has been chosen yet: this is the activity the dialog proposes by itself, and the
        // order is sent with it.
        EXPECT_EQ(f.cmbAtividadeCentro->currentText(),
                  u"CENTRO PADRÃO - MONTAGEM NO LABORATÓRIO"_s);
        // The registration form is not worked here. The script writes the doctor's rows straight
        // into the database and answers as if the form had been used to pick that doctor.
        dialogs->onModal(u"frmCadMedico"_s, [this](QDialog&) {
            const int p =
                    scalar(u"INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES ('HELENA OFTALMO', 1) RETURNING idPessoa"_s)
                            .toInt();
            // `flMasculino` 0 goes with the "Dra." expected in front of the name below.
            exec(u"INSERT INTO tbgPessoaFisica (idPessoa, flMasculino) VALUES (:p, 0)"_s,
                 {{u"p"_s, p}});
            // `Local->Coringa` carries the picked key, as text, back to the dialog that opened the
            // registration. Without it, mrOk alone would not say which doctor was chosen.
            Local->Coringa =
                    scalar(u"INSERT INTO tbgMedico (idPessoa, cdCRM) VALUES (:p, '12345') RETURNING idMedico"_s,
                           {{u"p"_s, p}})
                            .toString();
            return int(mrOk);
        });
        // Returns after the nested script has run, so the doctor's text can be checked on the very
        // next line.
        emit f.bedtMedico->RightButtonClick();
        EXPECT_EQ(f.bedtMedico->text(), u"Dra. HELENA OFTALMO - 12345"_s);
        f.cmbArmacao->setCurrentIndex(1);
        f.cmbLente->setCurrentIndex(1);
        // Typed with a decimal comma, as a user of the form would; the other eye gets a whole
        // number, so both ways of writing are covered.
        f.edtodlDP->setText(u"31,5"_s);
        f.edtoelDP->setText(u"32"_s);
        dialogs->onModal(u"frmEscolherImagemLente"_s, [](QDialog& e) {
            auto& escolha = static_cast<TfrmEscolherImagemLente&>(e);
            e.show();
            // Tied to the pictures that come with the database: adding or removing one changes
            // this count.
            EXPECT_EQ(escolha.lsvImagens->count(), 3);
            escolha.lsvImagens->setCurrentRow(0);
            QTest::mouseClick(escolha.btnSelecionar, Qt::LeftButton);
            // The dialog's own result is returned, not a fixed mrOk, so a choice the dialog
            // refuses is not taken for an accepted one.
            return e.result();
        });
        QTest::mouseClick(f.imgLente, Qt::LeftButton);
        EXPECT_GT(f.idImagemLente, 0);
        // Queued before the click, since the question comes up while the click is still being
        // handled.
        dialogs->answer(mrYes, u"Confirmar envio da solicitação ?"_s);
        QTest::mouseClick(f.btnConfirma, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(pagina->btnAdicionar, Qt::LeftButton);
    ASSERT_EQ(pagina->lsvSolicitacoes->topLevelItemCount(), 1)
            << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(pagina->lsvSolicitacoes->topLevelItem(0)->text(1), u"Não Atendida"_s);
    const qint64 os = daOS(u"idOS"_s);

    // The laboratory ("PEDIDOS") sends it, mounted, to the store's check:
    // the administrator holds the centre's operations from the first login.
    {
        // The block closes the laboratory's window before the store's list is opened.
        TfrmMonitoramentoSolicitacoes pedidos;
        pedidos.show();
        ASSERT_TRUE(selecionaLinha(pedidos.LSV, os));
        // Qt gives no click to a disabled button; without this check the dialog would simply not
        // open and the failure would show up much further on.
        ASSERT_TRUE(pedidos.tbModificar->isEnabled());
        // The same dialog as for the new order, now opened on an existing one: it asks to confirm
        // changes instead of the sending.
        dialogs->onModal(u"frmSolicitacaoLentes"_s, [this](QDialog& d) {
            auto& f = static_cast<TfrmSolicitacaoLentes&>(d);
            d.show();
            escolhePorTexto(f.cmbAtividadeCentro, u"CONFERÊNCIA NA LOJA"_s);
            f.edtEvento->setText(u"Lentes montadas"_s);
            dialogs->answer(mrYes, u"Confirmar alterações ?"_s);
            QTest::mouseClick(f.btnConfirma, Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(pedidos.tbModificar, Qt::LeftButton);
    }
    // The order holds only its workflow step, so the activity is reached through the step and the
    // centre's activity. The comparison is with the general `idAtividade`, not with the centre's
    // own key.
    EXPECT_EQ(
            scalar(u"SELECT A.idAtividade FROM labOS O JOIN labWorkflowAtividade W ON "
                   u"W.idWorkflowAtividade = O.idWorkflowAtividade "
                   "JOIN labAtividadeCentro A ON A.idAtividadeCentro = W.idAtividadeCentro WHERE O.idOS = :os"_s,
                   {{u"os"_s, os}})
                    .toInt(),
            lab::AtividadeConferenciaLoja);

    // The store ("ENTREGAS") checks it, waits for the customer and delivers.
    TfrmAcompanhamentoOS entregas;
    // Opened only now, when the order already stands at the store's check.
    entregas.show();
    ASSERT_TRUE(selecionaLinha(entregas.LSV, os));
    // The question names the activity the order is about to move to, so this answer also checks
    // that the step after the check is the wait for the customer.
    dialogs->answer(mrYes, u"Confirma Modificação Para a Atividade AGUARDANDO RETIRADA ?"_s);
    QTest::mouseClick(entregas.tbModificar, Qt::LeftButton);
    // Selected again by key, so the test does not depend on the list keeping its selection after
    // the change.
    ASSERT_TRUE(selecionaLinha(entregas.LSV, os));
    dialogs->onModal(u"frmModificarAtividade"_s, [this](QDialog& d) {
        d.show();
        filho<QLineEdit>(&d, "edtNome")->setText(u"ANA CLARA DEMONSTRAÇÃO"_s);
        dialogs->answer(mrYes, u"Confirmar Entrega ?"_s);
        QTest::mouseClick(filho<QPushButton>(&d, "btnGravar"), Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(entregas.tbConfirmar, Qt::LeftButton);

    // Delivered: concluded, off the delivery list, and so on the sale.
    EXPECT_EQ(daOS(u"idStatusOS"_s), lab::StatusOSConcluida);
    EXPECT_EQ(entregas.LSV->topLevelItemCount(), 0);
    // The page was filled before the laboratory and the store did their work, so it has to be
    // rebuilt to show the new status.
    pagina->MontaSolicitacoes();
    ASSERT_EQ(pagina->lsvSolicitacoes->topLevelItemCount(), 1);
    EXPECT_EQ(pagina->lsvSolicitacoes->topLevelItem(0)->text(1), u"Concluída"_s);
    dialogs->verifyConsumed();
}

// The day's sale paid partly in cash and partly on the chain's credit with
// the demo methods, its instalment received at the cash desk in cash: the
// cash report counts both as money in, the sales map lists the whole sale on
// the store's page and on the summary (each adding up to 100 %), and the map
// and the goals dashboard agree on the month's sales.
TEST_F(PrimeiroDia, ACashPaymentReachesTheCashReportAndTheMapAgreesWithTheDashboard) {
    auto venda = vende();
    ASSERT_TRUE(venda);
    // The sale form is closed first; from here on the sale is worked only through its key and
    // code.
    venda.reset();
    // Worked out from the stored lines, not from the prices typed, so later figures are compared
    // with what was really saved.
    const Currency total = Currency::fromVariant(
            scalar(u"SELECT SUM(qtProduto * vlVenda - vlDesconto) FROM tbgVendaProduto WHERE "
                   u"idVenda = :v"_s,
                   {{u"v"_s, idVenda}}));
    const Currency entrada = Currency::fromInt(10);
    // The rest of the sale after a down payment of 10: a sale of 500 leaves 490. The check that
    // follows requires a sale worth more than 10, or there would be nothing to receive later.
    const Currency crediario = total - entrada;
    ASSERT_GT(crediario, Currency());
    // The payment lines as the sale's payment page writes them: cash (1) and
    // the chain's credit (99) due in a month, then the invoices.
    for (const auto& [forma, valor, vencimento] :
         {std::tuple{1, entrada, Agora.date()},
          std::tuple{99, crediario, Agora.date().addMonths(1)}}) {
        db::StoredProc sp(&conn(), u"SPItbgVendaFormaPagamento2"_s);
        // The new line's key comes back through this output parameter; a `Chave()` above zero
        // shows that the line was written.
        sp.ParamByName(u"@idVendaFormaPagamento"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idVenda"_s).Value = idVenda;
        sp.ParamByName(u"@idFormaPagamento"_s).Value = forma;
        sp.ParamByName(u"@dtVencimento"_s).Value = QDateTime(vencimento, QTime(0, 0));
        sp.ParamByName(u"@qtParcela"_s).Value = 1;
        sp.ParamByName(u"@vlParcela"_s).Value = valor.toVariant();
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
        sp.ExecProc();
        ASSERT_GT(sp.Chave(), 0) << forma;
    }
    // Two payment lines of one instalment each make two invoices.
    ASSERT_EQ(Faturamento::GravaFaturas(conn(), idVenda, Local->idUsuario, Local->idLoja,
                                        {Local->idUsuario, Local->idLoja, Local->nmLogin}),
              2);

    // The cash desk receives the credit instalment in cash.
    dialogs->allowUnscriptedMessages = true;
    // The receipt is turned away however often it comes up; it has no part in what is checked
    // here.
    dialogs->onEveryModal(u"TfrmImpRecibo"_s, [](QDialog&) { return int(mrCancel); });
    {
        TfrmBaixaFaturas caixa;
        caixa.show();
        // The sale's code with "-1" must bring up a single invoice. The amount checked below shows
        // that it is the credit one and not the down payment.
        caixa.MontaFaturas(cdVenda + u"-1"_s);
        ASSERT_EQ(caixa.lsvFaturas->topLevelItemCount(), 1)
                << dialogs->texts().join(u'|').toStdString();
        ASSERT_EQ(caixa.TotalReceber(), crediario);
        // The whole debt is entered in one go; it is added to the receipts first and only then
        // confirmed.
        caixa.edtRecebidoForma->setValor(crediario.toDouble());
        caixa.AdicionarClick();
        caixa.btnConfirmaClick();
    }
    // A null `vlPago` marks an invoice still unpaid. The count takes in both invoices of the sale,
    // so the down payment must be settled as well.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND vlPago IS NULL"_s,
                     {{u"v"_s, idVenda}})
                      .toInt(),
              0)
            << dialogs->texts().join(u'|').toStdString();

    // "Caixa Analítico": the cash line and the instalment received in cash are money in.
    {
        TfrmImpCaixa caixa;
        caixa.show();
        ASSERT_TRUE(caixa.MontaRelatorio());
        // A reference into the report form, valid only inside this block.
        const auto& r = *caixa.Resumo;
        Currency dinheiro;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, r.columnIndex(u"TipoMovimento"_s)).toInt() == 1)
                dinheiro += r.value(i, r.columnIndex(u"valor"_s)).toMoney();
        // Both parts came in as cash, so they add up to the whole sale again: 10 + 490 = 500 for a
        // sale of 500.
        EXPECT_EQ(dinheiro.roundedToCents(), total);
    }

    // The sales map of the month: the whole sale on the store's page and on
    // the summary, each adding up to 100 %.
    Currency mapa;
    {
        TfrmImpMapaVendas m;
        m.show();
        m.dtpIni->setDate(QDate(2026, 6, 1));
        m.dtpFim->setDate(QDate(2026, 6, 30));
        ASSERT_TRUE(m.Prepara());
        // The two queries are checked alike, each on its own: the amounts must add up to the sale
        // and the shares to 100, both after rounding to cents.
        for (db::Query* q : {&m.qryResumo, &m.qryResumoPagamento}) {
            Currency soma, porcento;
            for (q->First(); !q->Eof(); q->Next()) {
                soma += q->FieldByName(u"vlFormaAtivo"_s).AsCurrency();
                porcento += q->FieldByName(u"prAtivo"_s).AsCurrency();
            }
            EXPECT_EQ(soma.roundedToCents(), total);
            EXPECT_EQ(porcento.roundedToCents(), Currency::fromInt(100));
        }
        // A third query of the map is summed on its own. The result outlives the form because the
        // dashboard is compared with it below.
        for (m.qryGeral.First(); !m.qryGeral.Eof(); m.qryGeral.Next())
            mapa += m.qryGeral.FieldByName(u"vlPlano"_s).AsCurrency();
    }
    EXPECT_EQ(mapa.roundedToCents(), total);

    // The goals dashboard of the month says the same of the store.
    db::StoredProc competencia(&conn(), u"prGeraCompetenciaMetaFilial"_s);
    // Creates the month's goal period; its key, from `Chave()`, is used to fill in the store's
    // goals if they are missing.
    competencia.ParamByName(u"@cdCompetencia"_s).Value = u"06/2026"_s;
    competencia.ExecProc();
    // The store's goals, when the new month did not bring them.
    exec(u"INSERT INTO comMetaCompetenciaLoja (idCompetencia, idLoja, vlMetaStandart, "
         u"vlMetaPremium, vlMetaMaster) SELECT :c, :l, 1000, 1500, 2000 WHERE NOT EXISTS "
         u"(SELECT 1 FROM comMetaCompetenciaLoja WHERE idCompetencia = :c AND idLoja = :l)"_s,
         {{u"c"_s, competencia.Chave()}, {u"l"_s, Local->idLoja}});
    TfrmdashBoardMeta painel;
    painel.show();
    painel.edtCompetencia->setText(u"06/2026"_s);
    painel.btnVisualizarClick();
    ASSERT_GE(painel.lvLojas->topLevelItemCount(), 1);
    EXPECT_EQ(painel.lvLojas->topLevelItem(0)->text(1), u"LOJA MATRIZ"_s);
    // Compared with the map's own sum, so the two reports are held against each other, down to the
    // formatted text.
    EXPECT_EQ(painel.lvLojas->topLevelItem(0)->text(2),
              u"R$ "_s + regional::formatGrouped(mapa.toDouble(), 2));
}

TEST_F(PrimeiroDia, AWarrantyRequestOfTheDaysSale) {
    auto venda = vende();
    ASSERT_TRUE(venda);
    std::unique_ptr<TfrmCad_SP> f(dynamic_cast<TfrmCad_SP*>(
            FormRegistry::instance().create(u"TfrmCadSolicitacaoGarantia"_s)));
    ASSERT_TRUE(f);
    f->show();
    QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f->Op, TOperacao::i) << dialogs->texts().join(u'|').toStdString();
    auto* codigo = filho<QLineEdit>(f.get(), "edtCodigoVenda");
    codigo->setText(cdVenda);
    // Return makes the form look up the sale; its products must then be in the combo.
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_GE(filho<QComboBox>(f.get(), "cmbProduto")->count(), 1);
    for (const char* lista : {"chkPartesOculos", "chkTiposAvarias"}) {
        QListWidget* l = filho<QListWidget>(f.get(), lista);
        ASSERT_GT(l->count(), 0) << lista;
        // The lists are read by check mark, so the item is ticked rather than selected. One tick
        // in each is enough for the request to be saved.
        l->item(0)->setCheckState(Qt::Checked);
    }
    escolhePorTexto(filho<QComboBox>(f.get(), "cbbTipoOcorrencia"), u"GARANTIA DE PRODUTO"_s);
    filho<QPlainTextEdit>(f.get(), "mmoObservacao")
            ->setPlainText(u"Haste quebrou na primeira semana"_s);
    QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM comSolicitacaoGarantia WHERE idVenda = :v"_s,
                     {{u"v"_s, idVenda}})
                      .toInt(),
              1);
    // Saving the request must also record one occurrence for the sale, no more and no less.
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM tbgOcorrencia WHERE idVenda = :v"_s, {{u"v"_s, idVenda}})
                    .toInt(),
            1);
    dialogs->verifyConsumed();
}

TEST_F(PrimeiroDia, AVeryDissatisfiedCallsEmailReachesTheStore) {
    ASSERT_TRUE(TestCertificates::instance().ok())
            << TestCertificates::instance().error.toStdString();
    // Started before the settings are defined, because its host, port, user and password go into
    // them.
    fakes::FakeSmtpServer servidor;
    ASSERT_TRUE(servidor.running()) << servidor.error().toStdString();
    AmbienteTeste ambiente;
    ambiente.define("IVELO_POSTSALEMAILSERVER",
                    (servidor.host() + u":"_s + QString::number(servidor.port())).toUtf8());
    ambiente.define("IVELO_POSTSALEMAILUSER", servidor.config().user.toUtf8());
    ambiente.define("IVELO_POSTSALEMAILPASSWORD", servidor.config().password.toUtf8());
    // Lets the mail client accept the certificate the fake server presents.
    ambiente.define("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
    auto venda = vende();
    ASSERT_TRUE(venda);

    TfrmRelacionamentoCliente f;
    f.show();
    // The call is made about the current row, so the test stops here if the day's sale is not in
    // the list.
    ASSERT_TRUE(f.qryVendas->Locate(u"idVenda"_s, idVenda));
    f.PGC->setCurrentWidget(f.tbsScript);
    ASSERT_EQ(f.PGC->currentWidget(), f.tbsScript);
    TAbaScript* s = f.tbsScript;
    QTest::mouseClick(s->btnSim, Qt::LeftButton);
    ASSERT_EQ(s->AvaliacaoResposta.size(), 3) << "the call script the database came with";
    // Item 0 on each question, and the first score below, make this the very dissatisfied call
    // that leads to an e-mail.
    for (TPergunta* p : std::as_const(s->AvaliacaoResposta)) p->rgSatisfacao->setItemIndex(0);
    QTest::mouseClick(s->pnlNota[0], Qt::LeftButton);
    dialogs->answer(mrYes, u"Tem certeza que deseja finalizar o atendimento ?"_s);
    // Two messages follow from the one click on the finish button: the confirmation, then the
    // notice that the e-mail waits for the final evaluation. Both are queued beforehand.
    dialogs->answer(
            mrOk,
            u"O e-mail de insatisfação para a loja é enviado quando a avaliação final da venda for gravada"_s);
    QTest::mouseClick(s->btnFinalizar, Qt::LeftButton);

    // Taken to the final evaluation: a complaint, and the e-mail goes.
    ASSERT_EQ(f.PGC->currentWidget(), f.tbsScript);
    ASSERT_TRUE(s->btnGravar->isEnabled());
    escolhePorTexto(s->cmbTipoFeedback, u"RECLAMAÇÃO"_s);
    dialogs->answer(mrOk, u"Feedback gravado com sucesso!"_s);
    QTest::mouseClick(s->btnGravar, Qt::LeftButton);
    // Read straight after the click with no waiting, so the message must have been delivered
    // before the save returns.
    const auto recebidas = servidor.messages();
    ASSERT_EQ(recebidas.size(), 1) << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(recebidas[0].rcptTo, QStringList{u"matriz@example.com"_s});
    // The sending also has to be noted once among the sale's events.
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND dsEvento = 'Email de feedback enviado com sucesso!'"_s,
                   {{u"v"_s, idVenda}})
                    .toInt(),
            1);
    dialogs->verifyConsumed();
}

TEST_F(PrimeiroDia, ANewAgendaDayTakesABookingAndItsSale) {
    const int posto =
            scalar(u"SELECT idUnidade FROM tbgUnidade WHERE nmUnidade = 'POSTO MATRIZ'"_s).toInt();
    ASSERT_GT(posto, 0) << "the attendance place the database came with";
    TfrmAgendaAtendimento f;
    f.show();
    // The script needs only the place's key, so it captures that and not the fixture.
    dialogs->onModal(u"frmAgendarAtendimento"_s, [posto](QDialog& d) {
        auto& g = static_cast<TfrmAgendarAtendimento&>(d);
        g.show();
        escolhePorChave(g.cmbUnidade, posto);
        QTest::mouseClick(g.btnGravar, Qt::LeftButton);
        return g.result();
    });
    QTest::mouseClick(f.btnIncluir, Qt::LeftButton);
    // The highest key of this place is the day just made; with no day at all the null comes out as
    // 0 and the next check fails.
    const int dia =
            scalar(u"SELECT MAX(idAgendaAtendimento) FROM tbgAgendaAtendimento WHERE idUnidade = :u"_s,
                   {{u"u"_s, posto}})
                    .toInt();
    ASSERT_GT(dia, 0) << dialogs->texts().join(u'|').toStdString();
    ASSERT_TRUE(selecionaLinha(f.lsvAgenda, dia));
    // Opens the day, so that the booking made next belongs to it.
    f.lsvAgendaDblClick();

    dialogs->onModal(u"frmCadAgendamento"_s, [this](QDialog& d) {
        auto& a = static_cast<TfrmCadAgendamento&>(d);
        a.show();
        a.edtNome->setText(u"JOÃO PRIMEIRO CLIENTE"_s);
        a.edtCPF->setText(u"52998224725"_s);
        a.medtTel1->setText(u"19988887777"_s);
        dialogs->answer(mrOk, u"Registro Salvo com sucesso!"_s);
        QTest::mouseClick(a.Button1, Qt::LeftButton);
        return a.result();
    });
    QTest::mouseClick(f.btnMarcar, Qt::LeftButton);
    const int marcacao =
            scalar(u"SELECT MAX(idAgendamento) FROM comAgendamento WHERE idAgenda = :d"_s,
                   {{u"d"_s, dia}})
                    .toInt();
    ASSERT_GT(marcacao, 0) << dialogs->texts().join(u'|').toStdString();

    ASSERT_TRUE(selecionaLinha(f.lsvAgendamentos, marcacao));
    // One click on the sale button opens this dialog and then the confirmation of the customer's
    // data, so both are scripted before it.
    dialogs->onModal(u"frmSelecionaPessoa"_s, [this](QDialog& d) {
        auto& p = static_cast<TfrmSelecionaPessoa&>(d);
        p.show();
        dialogs->answer(mrYes, u"ATENÇÃO!"_s);
        QTest::mouseClick(p.Button2, Qt::LeftButton);
        return p.result();
    });
    dialogs->onModal(u"frmConfirmaDadosCliente"_s, [this](QDialog& d) {
        auto& c = static_cast<TfrmConfirmaDadosCliente&>(d);
        c.show();
        // Typed as bare digits, day, month and year: 15 January 1980.
        c.EdtDtNascimento->setText(u"15011980"_s);
        QTest::mouseClick(c.btnConfirmar, Qt::LeftButton);
        // Queued after the confirming click because the success message comes once this dialog has
        // closed and the sale is made.
        dialogs->answer(mrOk, u"Venda gerada com sucesso!"_s);
        return c.result();
    });
    QTest::mouseClick(f.btnGerarVenda, Qt::LeftButton);
    const QVariant venda = scalar(u"SELECT idVenda FROM comAgendamento WHERE idAgendamento = :a"_s,
                                  {{u"a"_s, marcacao}});
    // The booking points to its sale only once one has been made, so a null here means that the
    // generation stopped on the way.
    ASSERT_FALSE(venda.isNull()) << dialogs->texts().join(u'|').toStdString();
    // The sale must carry the place of the agenda day, chosen in the first dialog.
    EXPECT_EQ(scalar(u"SELECT idUnidade FROM tbgVenda WHERE idVenda = :v"_s, {{u"v"_s, venda}})
                      .toInt(),
              posto);
    dialogs->verifyConsumed();
}

} // namespace
