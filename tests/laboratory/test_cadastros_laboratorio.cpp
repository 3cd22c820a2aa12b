// The registrations of the laboratory: centres with their activities, the
// workflow of the stores, and the laboratory permissions of a user.
#include "LaboratorioTest.h"
#include "core/AbaAtribuicao.h"
#include "core/ufrmPrincipal.h"
#include "database/procedures/lab/Laboratorio.h"
#include "laboratory/Permissoes.h"
#include "core/Seguranca.h"
#include "laboratory/orders/ufrmMonitoramentoSolicitacoes.h"
#include "laboratory/workflow/ufrmCadCentroResponsabilidade.h"
#include "laboratory/workflow/ufrmCadWorkFlow.h"
#include "laboratory/workflow/ufrmSelecionaAtividade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Returns the first row with this text in the given column. On a miss it records a failure that
// does not end the test and returns null, so a caller that uses the result at once needs to know
// that the row exists.
QTreeWidgetItem* item(QTreeWidget* l, const QString& texto, int coluna = 0) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(coluna) == texto) return l->topLevelItem(i);
    ADD_FAILURE() << "no row " << texto.toStdString();
    return nullptr;
}

// Reads one column from top to bottom, so a comparison also covers the order of the rows.
QStringList textos(QTreeWidget* l, int coluna = 0) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(coluna);
    return out;
}

// Sets up a centre that has AJUSTAR and LIMPAR but not POLIR, which exists as an activity without
// being assigned. That leaves one to remove, one that must stay and one to add.
class CentrosLaboratorio : public LaboratorioTest {
protected:
    void SetUp() override {
        LaboratorioTest::SetUp();
        centro = novoCentro(u"MONTAGEM"_s);
        for (const char* nome : {"AJUSTAR", "LIMPAR", "POLIR"})
            atividade[nome] = novaAtividade(QString::fromLatin1(nome));
        chaveAjustar = atividadeDoCentro(centro, atividade["AJUSTAR"]);
        chaveLimpar = atividadeDoCentro(centro, atividade["LIMPAR"]);
        // A workflow step stands on LIMPAR: the centre cannot lose it.
        novaEtapa(novoWorkflow(u"PADRÃO"_s), 1, chaveLimpar);
    }
    // The centre's activities as keys of labAtividadeCentro, by activity name.
    QMap<QString, int> atribuidas() {
        // A QMap keeps its keys sorted, so keys() can be compared with a list of names in
        // alphabetical order.
        QMap<QString, int> out;
        const db::ResultSet r = conn().execute(
                u"SELECT A.nmAtividade, AC.idAtividadeCentro FROM labAtividadeCentro AC "
                "JOIN labAtividade A ON A.idAtividade = AC.idAtividade "
                "WHERE AC.idCentroResponsabilidade = "_s +
                QString::number(centro));
        for (int i = 0; i < r.rowCount(); ++i) out[r.cell(i, 0).toString()] = r.cell(i, 1).toInt();
        return out;
    }
    int centro = 0;
    // These are keys of the link between centre and activity, which is what a workflow step refers
    // to, not keys of the activity itself.
    int chaveAjustar = 0;
    int chaveLimpar = 0;
    // Indexing with a name that was not registered gives 0 instead of an error, so the spelling
    // has to match the one in SetUp.
    std::map<std::string, int> atividade;
};

// The cases share their data and must run in this order. The second expects to start with AJUSTAR
// and LIMPAR, which is true only because the refused save of the first changed nothing.
TEST_F(CentrosLaboratorio, ActivitiesAreSavedAsADifferenceAllOrNothing) {
    const struct Case {
        const char* nome;
        QStringList marcadas;
        const char* erro; // "" when the save goes through
        QStringList depois;
    } casos[] = {
            {"an activity a workflow uses cannot go, and nothing else changes",
             {u"POLIR"_s},
             "LIMPAR faz parte de um workflow",
             {u"AJUSTAR"_s, u"LIMPAR"_s}},
            {"the activities that stay keep their keys",
             {u"LIMPAR"_s, u"POLIR"_s},
             "",
             {u"LIMPAR"_s, u"POLIR"_s}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadCentroResponsabilidade f;
        f.show();
        // The record is located before the pages are opened, so that the activities page belongs
        // to this centre.
        ASSERT_TRUE(f.QRY->Locate(u"idCentroResponsabilidade"_s, centro));
        f.PGC->setCurrentWidget(f.tbsDados);
        f.pgcDados->setCurrentWidget(f.tbsAtividades);
        TAbaAtribuicao& aba = *f.tbsAtividades;
        // Ticked means that only the assigned rows are listed; the click below unticks it and
        // brings up all of them.
        EXPECT_TRUE(aba.chbExibirTodos->isChecked()) << "only the centre's own at first";
        EXPECT_EQ(textos(aba.lista), (QStringList{u"AJUSTAR"_s, u"LIMPAR"_s}));
        QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
        const QStringList todas = textos(aba.lista);
        // The list holds other activities too, so only the three of the fixture are picked out.
        // The anchors make the whole name count.
        EXPECT_EQ(todas.filter(QRegularExpression(u"^(AJUSTAR|LIMPAR|POLIR)$"_s)),
                  (QStringList{u"AJUSTAR"_s, u"LIMPAR"_s, u"POLIR"_s}));
        EXPECT_TRUE(todas.contains(u"AGÊNCIA"_s)) << "every activity is offered";
        for (int i = 0; i < aba.lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = aba.lista->topLevelItem(i);
            // Sets every row, ticked or not, so the result does not depend on what was ticked when
            // the list was built.
            it->setCheckState(0, c.marcadas.contains(it->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
        const QMap<QString, int> antes = atribuidas();
        // An answer is queued only when an error is expected, so a save that should succeed has
        // none waiting for it.
        if (*c.erro) dialogs->answer(mrOk, QString::fromUtf8(c.erro));
        QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
        const QMap<QString, int> depois = atribuidas();
        EXPECT_EQ(depois.keys(), c.depois);
        // An activity present before and after must keep its key. Deleting and inserting all the
        // links again would change it, and the workflow step refers to that key.
        for (const QString& nome : depois.keys())
            if (antes.contains(nome)) EXPECT_EQ(depois[nome], antes[nome]) << nome.toStdString();
        EXPECT_TRUE(aba.chbExibirTodos->isChecked()) << "back to the centre's own after saving";
        EXPECT_EQ(textos(aba.lista), c.depois);
        // Checked inside the loop, so an expected message that did not come up is charged to the
        // right case.
        dialogs->verifyConsumed();
    }
}

TEST_F(CentrosLaboratorio, TheCodeIsShownWithThreeDigits) {
    TfrmCadCentroResponsabilidade f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(u"idCentroResponsabilidade"_s, centro));
    f.PGC->setCurrentWidget(f.tbsDados);
    // Three is the least width, filled with zeros on the left: key 7 would read "007", while 1234
    // would stay as it is.
    EXPECT_EQ(f.edtCodigo->text(), u"%1"_s.arg(centro, 3, 10, QLatin1Char('0')));
    EXPECT_TRUE(f.edtCodigo->isReadOnly());
}

// ------------------------------------------------------------- workflows

class WorkflowsLaboratorio : public LaboratorioTest {
protected:
    // Creates one centre with four activities of different lengths, 2, 1, 0 and 3 days, so the
    // estimate shows which steps are in the workflow.
    void SetUp() override {
        LaboratorioTest::SetUp();
        const int surf = novoCentro(u"SURFAÇAGEM"_s);
        // The first pair names its type and the others take it over. The names hold accented
        // letters, hence the conversion from UTF-8.
        for (const auto& [nome, dias] :
             {std::pair{"SURFAÇAR", 2}, {"MONTAR", 1}, {"CONFERIR", 0}, {"EMBALAR", 3}})
            ac[nome] = atividadeDoCentro(surf, novaAtividade(QString::fromUtf8(nome), dias));
        centro = surf;
    }
    // Picks `atividade` in the step dialog the next time it opens.
    void escolhe(const char* atividade) {
        // Has to be called before each click that opens the dialog. The name is kept as a pointer
        // until then, so the text must outlive this call, as the literals do.
        dialogs->onModal(u"frmSelecionaAtividade"_s, [this, atividade](QDialog& d) {
            // Cast to a reference, so a dialog of another class throws here instead of being used
            // wrongly.
            auto& s = dynamic_cast<TfrmSelecionaAtividade&>(d);
            d.show();
            // The centre comes first and MontaAtividades next, because the choice of the activity
            // below searches the list built for that centre.
            s.cmbCentro->setCurrentIndex(s.cmbCentro->findData(centro));
            s.MontaAtividades();
            s.cmbAtividade->setCurrentIndex(s.cmbAtividade->findData(ac[atividade]));
            s.btnConfirmarClick();
            return d.result();
        });
    }
    // The workflow's active steps by position: their centre activities.
    QList<int> etapas(int workflow) {
        QList<int> out;
        const db::ResultSet r = conn().execute(
                u"SELECT idAtividadeCentro FROM labWorkflowAtividade WHERE idWorkflow = "_s +
                QString::number(workflow) + u" AND flDesativada = 0 ORDER BY nnOrdem"_s);
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toInt();
        return out;
    }
    // Reads the stored positions of the same active steps. The order of the activities alone would
    // not reveal a gap or a repeated number, such as 1, 3, 3.
    QList<int> ordens(int workflow) {
        QList<int> out;
        const db::ResultSet r = conn().execute(
                u"SELECT nnOrdem FROM labWorkflowAtividade WHERE idWorkflow = "_s +
                QString::number(workflow) + u" AND flDesativada = 0 ORDER BY nnOrdem"_s);
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toInt();
        return out;
    }
    int centro = 0;
    // Keys of the centre's activities by name; a name not registered in SetUp gives 0.
    std::map<std::string, int> ac;
};

// Removing a saved step and adding another, then changing a saved one: every
// change is written, the positions run 1, 2, 3 and the removed step is kept
// deactivated.
TEST_F(WorkflowsLaboratorio, StepsRemovedAddedAndChangedAreAllWrittenAndRenumbered) {
    TfrmCadWorkFlow f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtDescricao->setText(u"LABORATÓRIO CENTRAL"_s);
    // Each click opens the dialog once, so the choice is prepared anew every time round.
    for (const char* a : {"SURFAÇAR", "MONTAR", "CONFERIR"}) {
        escolhe(a);
        QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    }
    EXPECT_EQ(textos(f.lsvWorkflow), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // The column has three wordings: the plural, the singular for one day, and dashes for an
    // activity that takes no days.
    EXPECT_EQ(textos(f.lsvWorkflow, 3), (QStringList{u"2 dias"_s, u"1 dia"_s, u"--"_s}));
    // The sum of the three steps: 2 + 1 + 0.
    EXPECT_EQ(f.lblEstimativa->text(), u"Estimativa: 3 dia(s)"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The key is read after saving; one that is not positive means nothing was stored, and the
    // queries below would have no workflow to look for.
    const int wf = f.ChaveID;
    ASSERT_GT(wf, 0);
    EXPECT_EQ(etapas(wf), (QList<int>{ac["SURFAÇAR"], ac["MONTAR"], ac["CONFERIR"]}));
    // Looked up now, while a single step stands on MONTAR. Later the first step is changed to
    // MONTAR as well, and this query could no longer tell the two apart.
    const int removida =
            scalar(u"SELECT idWorkflowAtividade FROM labWorkflowAtividade WHERE idAtividadeCentro = :a"_s,
                   {{u"a"_s, ac["MONTAR"]}})
                    .toInt();

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Row 2 is MONTAR. Once it is gone, CONFERIR moves up to 2 and EMBALAR is added as 3.
    f.lsvWorkflow->setCurrentItem(item(f.lsvWorkflow, u"2"_s));
    dialogs->answer(mrYes, u"remover essa etapa"_s);
    QTest::mouseClick(f.btnRemover, Qt::LeftButton);
    escolhe("EMBALAR");
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    // Row 1 is still SURFAÇAR and is changed to MONTAR, the activity just removed from row 2. A
    // removed step must not stand in the way of using its activity again.
    f.lsvWorkflow->setCurrentItem(item(f.lsvWorkflow, u"1"_s));
    escolhe("MONTAR");
    QTest::mouseClick(f.btnAlterar, Qt::LeftButton);
    EXPECT_EQ(textos(f.lsvWorkflow), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // Now MONTAR, CONFERIR and EMBALAR: 1 + 0 + 3.
    EXPECT_EQ(f.lblEstimativa->text(), u"Estimativa: 4 dia(s)"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);

    EXPECT_EQ(etapas(wf), (QList<int>{ac["MONTAR"], ac["CONFERIR"], ac["EMBALAR"]}));
    // The positions have to close up without the removed step, which the query leaves out by its
    // flag.
    EXPECT_EQ(ordens(wf), (QList<int>{1, 2, 3}));
    // The removed row must still be there, marked as deactivated; a deleted row could not give 1.
    EXPECT_EQ(
            scalar(u"SELECT flDesativada FROM labWorkflowAtividade WHERE idWorkflowAtividade = :e"_s,
                   {{u"e"_s, removida}})
                    .toInt(),
            1);
    EXPECT_EQ(textos(f.lsvWorkflow, 2), (QStringList{u"MONTAR"_s, u"CONFERIR"_s, u"EMBALAR"_s}))
            << "the list shows what is stored";
    dialogs->verifyConsumed();
}

// The count of workflows shows that the refusal comes before anything is written, so no header
// without steps is left behind.
TEST_F(WorkflowsLaboratorio, AWorkflowWithoutStepsIsNotSaved) {
    TfrmCadWorkFlow f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtDescricao->setText(u"VAZIO"_s);
    dialogs->answer(mrOk, u"Informe as atividades desse Workflow!"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"labWorkflow"_s), 0);
    dialogs->verifyConsumed();
}

// One store already belongs to workflow A and the other to none. Seen from workflow B, only the
// free one may be offered.
TEST_F(WorkflowsLaboratorio, AStoreOfAnotherWorkflowIsNotOffered) {
    const int norte = novaLoja(51, u"LOJA NORTE"_s);
    const int sul = novaLoja(52, u"LOJA SUL"_s);
    const int a = novoWorkflow(u"A"_s);
    novaEtapa(a, 1, ac["MONTAR"]);
    proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, a}, {u"@idLoja"_s, norte}});
    const int b = novoWorkflow(u"B"_s);
    novaEtapa(b, 1, ac["MONTAR"]);
    TfrmCadWorkFlow f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(u"idWorkflow"_s, b));
    f.PGC->setCurrentWidget(f.tbsDados);
    f.pgcDados->setCurrentWidget(f.tbsLojas);
    TAbaAtribuicao& aba = *f.tbsLojas;
    // Workflow B has no stores yet, so the list of its own stores starts empty and has to be
    // widened to find one.
    EXPECT_EQ(aba.lista->topLevelItemCount(), 0);
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    // On this page the name of the store is in column 1, not in the first.
    const QStringList lojas = textos(aba.lista, 1);
    EXPECT_FALSE(lojas.contains(u"LOJA NORTE"_s));
    // Must hold before the next line, which uses the row without testing it.
    ASSERT_TRUE(lojas.contains(u"LOJA SUL"_s));
    item(aba.lista, u"LOJA SUL"_s, 1)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(
            scalar(u"SELECT idWorkflow FROM labWorkflowLojas WHERE idLoja = :l"_s, {{u"l"_s, sul}})
                    .toInt(),
            b);
    // Saving B's stores must leave the other store with workflow A.
    EXPECT_EQ(scalar(u"SELECT idWorkflow FROM labWorkflowLojas WHERE idLoja = :l"_s,
                     {{u"l"_s, norte}})
                      .toInt(),
              a);
}

// ------------------------------------------------------------- permissions

class PermissoesLaboratorio : public LaboratorioTest {};

TEST_F(PermissoesLaboratorio, AUserHoldsTheOperationsOfTheCentresItBelongsToFromTheNextLogin) {
    const int montagem = novoCentro(u"MONTAGEM"_s);
    // Gets no operations, to show that belonging to such a centre adds nothing to the user's list.
    const int vazio = novoCentro(u"SEM OPERAÇÕES"_s);
    // The rights are known by a code in the program, but the link to a centre needs the
    // operation's key, so the code is looked up first.
    auto operacao = [&](int codigo) {
        return scalar(u"SELECT idOperacao FROM labOperacao WHERE cdOperacao = :c"_s,
                      {{u"c"_s, codigo}})
                .toInt();
    };
    for (int codigo : {lab::OperacaoVisualizar, lab::OperacaoRejeitar})
        proc(u"SPIlabOperacaoCentro"_s,
             {{u"@idCentroResponsabilidade"_s, montagem}, {u"@idOperacao"_s, operacao(codigo)}});
    // The user logs in first and is tied to the centres afterwards, so the rights read at login
    // cannot include them yet.
    logaCom({});
    for (int c : {montagem, vazio})
        proc(u"SPIlabUsuarioCentro"_s,
             {{u"@idPessoa"_s, Local->idUsuario}, {u"@idCentroResponsabilidade"_s, c}});
    EXPECT_FALSE(lab::PossuiOperacao(lab::OperacaoVisualizar)) << "only at the next login";
    // Reads the rights again for the user already logged in, standing in for the next login.
    Local->SelecionaOperacoesLaboratorio();
    const struct Case {
        int codigo;
        bool possui;
    } casos[] = {{lab::OperacaoVisualizar, true},
                 {lab::OperacaoRejeitar, true},
                 {lab::OperacaoModificar, false},
                 {lab::OperacaoAbaProdutos, false}};
    // Two of the codes were given to the centre and two were not, so neither a blanket yes nor a
    // blanket no would pass.
    for (const Case& c : casos) EXPECT_EQ(lab::PossuiOperacao(c.codigo), c.possui) << c.codigo;
    // Compared as sets, so the order in which the centres were read does not matter. They are kept
    // as texts of their keys.
    EXPECT_EQ(QSet<QString>(Local->CentrosUsuario.begin(), Local->CentrosUsuario.end()),
              QSet<QString>{QString::number(montagem)})
            << "a centre without operations is not listed";
}

// The work lists follow a right granted or taken while they are open:
// another workstation's change counts when the rights are read again (as the
// main window does when the user turns to a window, and every minute), one
// saved here counts at once.
TEST_F(PermissoesLaboratorio, OperationsGrantedOrTakenWhileTheUserWorksCountWithoutLoggingInAgain) {
    const int montagem = novoCentro(u"MONTAGEM"_s);
    auto operacao = [&](int codigo) {
        return scalar(u"SELECT idOperacao FROM labOperacao WHERE cdOperacao = :c"_s,
                      {{u"c"_s, codigo}})
                .toInt();
    };
    logaCom({100000105});
    // The user joins a centre that has no operations yet, so every right seen later comes from a
    // change made during the test.
    proc(u"SPIlabUsuarioCentro"_s,
         {{u"@idPessoa"_s, Local->idUsuario}, {u"@idCentroResponsabilidade"_s, montagem}});
    Local->SelecionaOperacoesLaboratorio();
    // Stays open to the end of the test; its buttons have to follow each change without the window
    // being opened again.
    TfrmMonitoramentoSolicitacoes lista;
    lista.show();
    EXPECT_FALSE(lista.tbVisualizar->isEnabled());
    // The result tells whether the rights differ from those held. This first call must give false,
    // so that the true after the grant has a meaning.
    EXPECT_FALSE(Seguranca::AtualizaPermissoes()) << "nothing changed";

    // Another workstation grants "VISUALIZAR".
    proc(u"SPIlabOperacaoCentro"_s, {{u"@idCentroResponsabilidade"_s, montagem},
                                     {u"@idOperacao"_s, operacao(lab::OperacaoVisualizar)}});
    EXPECT_TRUE(Seguranca::AtualizaPermissoes());
    // The refresh also has to reach windows that are already open, not just the rights in memory.
    EXPECT_TRUE(lista.tbVisualizar->isEnabled());

    // Here, the centre's "Operações" page grants "REJEITAR" and takes "VISUALIZAR" away.
    TfrmCadCentroResponsabilidade f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(u"idCentroResponsabilidade"_s, montagem));
    f.PGC->setCurrentWidget(f.tbsDados);
    f.pgcDados->setCurrentWidget(f.tbsOperacoes);
    TAbaAtribuicao& aba = *f.tbsOperacoes;
    // Lists all operations, since REJEITAR is not yet granted and would have no row among the
    // centre's own.
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    item(aba.lista, u"REJEITAR"_s)->setCheckState(0, Qt::Checked);
    item(aba.lista, u"VISUALIZAR"_s)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    // AtualizaPermissoes is not called after this save: saving on the page must itself refresh the
    // rights and the open list, for the right granted and for the one taken away.
    EXPECT_TRUE(lista.tbRejeitar->isEnabled());
    EXPECT_FALSE(lista.tbVisualizar->isEnabled());
}

} // namespace
