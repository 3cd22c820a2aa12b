// The assignment windows: operations of a group, users of a group.
#include "SegurancaTest.h"
#include "admin/ufrmCadOperacaoGrupo.h"
#include "core/Seguranca.h"
#include "admin/ufrmCadUsuarioGrupo.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Compares the whole text of the first column and returns the first match among the top-level
// rows. A missing row is recorded as a failure and gives null.
QTreeWidgetItem* item(QTreeWidget* lista, const QString& texto) {
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        if (lista->topLevelItem(i)->text(0) == texto) return lista->topLevelItem(i);
    ADD_FAILURE() << "no item " << texto.toStdString();
    return nullptr;
}

QStringList textos(QTreeWidget* lista) {
    QStringList out;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) out << lista->topLevelItem(i)->text(0);
    return out;
}

// Making a row current is what loads that group's details; the tests rely on the right-hand list
// having changed when this returns.
void escolheGrupo(TfrmCad_SubDetalhe& f, const QString& nome) {
    QTreeWidgetItem* it = item(f.LsvGrupo, nome);
    f.LsvGrupo->setCurrentItem(it);
}

} // namespace

// CAIXA holds two of the three operations and VENDAS none, so SANGRIA is available to be added and
// VENDAS serves as the group without rows.
class OperacoesDoGrupo : public SegurancaTest {
protected:
    // The base set-up has to run first because it empties segOperacao; called later, it would
    // remove the operations inserted here.
    void SetUp() override {
        SegurancaTest::SetUp();
        caixa = criaGrupo(QStringLiteral("CAIXA"));
        criaGrupo(QStringLiteral("VENDAS"));
        for (const auto& [cd, nome] :
             {std::pair{100000401, "ABRIR CAIXA"}, std::pair{100000402, "FECHAR CAIXA"},
              std::pair{100000403, "SANGRIA"}})
            exec(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (:c, :n)"),
                 {{QStringLiteral("c"), cd}, {QStringLiteral("n"), QString::fromUtf8(nome)}});
        concede(caixa, 100000401);
        concede(caixa, 100000402);
    }
    // Reads the stored state, not the window's. Sorting by name lets the result be compared
    // directly with the list on screen.
    QStringList operacoesDe(int g) {
        db::Params p;
        p.ParamByName(QStringLiteral("g")).Value = g;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT O.nmOperacao FROM segOperacaoGrupo OG JOIN "
                                              "segOperacao O ON O.idOperacao = OG.idOperacao "
                                              "WHERE OG.idGrupo = :g ORDER BY O.nmOperacao"),
                               p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toString();
        return out;
    }
    int caixa = 0;
};

// Saves twice. The first save swaps one operation for another, from ABRIR and FECHAR to FECHAR and
// SANGRIA; the second removes everything.
TEST_F(OperacoesDoGrupo, TheGroupEndsWithExactlyTheTickedOperations) {
    TfrmCadOperacaoGrupo f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Operações do Grupo"));
    EXPECT_EQ(textos(f.LsvGrupo), (QStringList{QStringLiteral("CAIXA"), QStringLiteral("VENDAS")}));
    // The window opens on the first group and shows only its ticked operations, which is why
    // SANGRIA is absent.
    EXPECT_EQ(textos(f.lsvDetalhe),
              (QStringList{QStringLiteral("ABRIR CAIXA"), QStringLiteral("FECHAR CAIXA")}));

    // Adding needs the full view.
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    item(f.lsvDetalhe, QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Checked);
    item(f.lsvDetalhe, QStringLiteral("ABRIR CAIXA"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(operacoesDe(caixa),
              (QStringList{QStringLiteral("FECHAR CAIXA"), QStringLiteral("SANGRIA")}));
    // Saving returns the window to the ticked-only view and reloads it, so the list again equals
    // what is stored.
    EXPECT_TRUE(f.ChbSomenteSelecionados->isChecked());
    EXPECT_EQ(textos(f.lsvDetalhe), operacoesDe(caixa));

    // Unticking everything in the full view leaves the group without operations.
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    QTest::mouseClick(f.ChbMarcaDesmarcaTodos, Qt::LeftButton);
    // Guards the meaning of the next check: had the click left the box ticked, the save would be
    // granting operations instead of removing them.
    ASSERT_FALSE(f.ChbMarcaDesmarcaTodos->isChecked());
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_TRUE(operacoesDe(caixa).isEmpty());
}

TEST_F(OperacoesDoGrupo, AnEmptyListWritesNothing) {
    TfrmCadOperacaoGrupo f;
    f.show();
    escolheGrupo(f, QStringLiteral("VENDAS"));
    // VENDAS has no operations and the ticked-only view is on, so there is no row to save.
    ASSERT_EQ(f.lsvDetalhe->topLevelItemCount(), 0);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    // CAIXA was current before VENDAS was chosen; its two operations must not be touched by the
    // save.
    EXPECT_EQ(operacoesDe(caixa).size(), 2);
}

// The group's operations go first and the ticked ones come back one by one:
// when one of them fails, the removal is undone too.
TEST_F(OperacoesDoGrupo, AFailedRewriteLeavesTheGroupAsItWas) {
    exec(QStringLiteral(
            "INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000404, 'BALANÇO')"));
    // The window has to load its list before the operation is deleted below; only then does it
    // still offer a row that can no longer be stored.
    TfrmCadOperacaoGrupo f;
    f.show();
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    // Listed between the group's two operations.
    item(f.lsvDetalhe, QStringLiteral("BALANÇO"))->setCheckState(0, Qt::Checked);
    // Meanwhile another administrator removes that operation.
    exec(QStringLiteral("DELETE FROM segOperacao WHERE cdOperacao = 100000404"));
    // Only the opening of the message is given here; the rest is checked after the click.
    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem().icon, MsgIcon::Error);
    EXPECT_TRUE(ultimaMensagem().text.contains(QStringLiteral("Mensagem: ")))
            << ultimaMensagem().text.toStdString();
    // Both operations are back, including FECHAR CAIXA, which is listed after the one that failed.
    EXPECT_EQ(operacoesDe(caixa),
              (QStringList{QStringLiteral("ABRIR CAIXA"), QStringLiteral("FECHAR CAIXA")}));
    // After the failure the window is usable again, and its list shows the stored operations
    // without the deleted one.
    EXPECT_TRUE(f.BtnGravar->isEnabled());
    EXPECT_EQ(textos(f.lsvDetalhe), operacoesDe(caixa));
}

// Ana is the only member at the start; Bia and Caio are users outside the group. The operation
// granted to the group serves the menu test at the end.
class UsuariosDoGrupo : public SegurancaTest {
protected:
    void SetUp() override {
        SegurancaTest::SetUp();
        gerentes = criaGrupo(QStringLiteral("GERENTES"));
        concede(gerentes, 100000500);
        ana = criaUsuarioPF(QStringLiteral("ANA SOUZA"), QStringLiteral("ANA"));
        bia = criaUsuarioPF(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
        caio = criaUsuarioPF(QStringLiteral("CAIO PRADO"), QStringLiteral("CAIO"));
        associa(ana, gerentes);
    }
    // Ordered by key, so expected lists name the users in the order SetUp creates them.
    QList<int> membros() {
        return chaves(QStringLiteral("SELECT idPessoa FROM segUsuarioGrupo WHERE idGrupo = :k "
                                     "ORDER BY idPessoa"),
                      gerentes);
    }
    int gerentes = 0, ana = 0, bia = 0, caio = 0;
};

// The window writes differences, not the whole list. Members start as {ana}; Bia is ticked, Ana
// unticked, and Caio ends as he began, so the result is {bia, caio}. Rewriting the group from the
// ticks would have dropped Caio.
TEST_F(UsuariosDoGrupo, OnlyTheChangedTicksAreWritten) {
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    TfrmCadUsuarioGrupo f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Usuários do Grupo"));
    escolheGrupo(f, QStringLiteral("GERENTES"));
    // Rows are labelled with the login, a dash and the name, and the other tests look them up by
    // that full text.
    EXPECT_EQ(textos(f.lsvDetalhe), QStringList{QStringLiteral("ANA - ANA SOUZA")});
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    EXPECT_EQ(textos(f.lsvDetalhe),
              (QStringList{QStringLiteral("ANA - ANA SOUZA"), QStringLiteral("BIA - BEATRIZ LIMA"),
                           QStringLiteral("CAIO - CAIO PRADO")}));
    // Ticked and unticked again: no write. Another administrator adds Caio meanwhile; that survives.
    item(f.lsvDetalhe, QStringLiteral("CAIO - CAIO PRADO"))->setCheckState(0, Qt::Checked);
    item(f.lsvDetalhe, QStringLiteral("CAIO - CAIO PRADO"))->setCheckState(0, Qt::Unchecked);
    // Added behind the window's back after its list was loaded, so on screen Caio still appears
    // unticked.
    associa(caio, gerentes);
    item(f.lsvDetalhe, QStringLiteral("BIA - BEATRIZ LIMA"))->setCheckState(0, Qt::Checked);
    item(f.lsvDetalhe, QStringLiteral("ANA - ANA SOUZA"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(membros(), (QList<int>{bia, caio}));
}

// Bia is added and Caio, gone meanwhile, cannot be: Bia's membership is undone.
TEST_F(UsuariosDoGrupo, AFailedWriteUndoesTheOnesBeforeIt) {
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    TfrmCadUsuarioGrupo f;
    f.show();
    escolheGrupo(f, QStringLiteral("GERENTES"));
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    // Ana's removal is part of the same save. The final check for exactly {ana} therefore demands
    // that removals are undone as well as additions.
    item(f.lsvDetalhe, QStringLiteral("ANA - ANA SOUZA"))->setCheckState(0, Qt::Unchecked);
    item(f.lsvDetalhe, QStringLiteral("BIA - BEATRIZ LIMA"))->setCheckState(0, Qt::Checked);
    item(f.lsvDetalhe, QStringLiteral("CAIO - CAIO PRADO"))->setCheckState(0, Qt::Checked);
    // Deleted only after the list was loaded and ticked, so the window still tries to add him.
    exec(QStringLiteral("DELETE FROM segUsuario WHERE idPessoa = :p"),
         {{QStringLiteral("p"), caio}});
    // The error reaches the application's handler.
    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(membros(), QList<int>{ana});
}

// The right to change memberships is read from the database when the change
// is written: one revoked after the window opened no longer counts.
TEST_F(UsuariosDoGrupo, WithoutTheRightAtTheMomentOfWritingNothingIsWritten) {
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    TfrmCadUsuarioGrupo f;
    f.show();
    escolheGrupo(f, QStringLiteral("GERENTES"));
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    item(f.lsvDetalhe, QStringLiteral("BIA - BEATRIZ LIMA"))->setCheckState(0, Qt::Checked);
    // Takes the logged user out of every group in the database only. Local is not reloaded, so a
    // check against the codes it already holds would not notice the change.
    exec(QStringLiteral("DELETE FROM segUsuarioGrupo WHERE idPessoa = :p"),
         {{QStringLiteral("p"), Local->idUsuario}});
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para alterar os grupos dos usuários!"));
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem().icon, MsgIcon::Error);
    EXPECT_EQ(membros(), QList<int>{ana});
}

// The logged user belongs to the group being edited, which gives both the right to edit
// memberships and the menu code 100000500. Removing that membership has to disable the menu item
// at once.
TEST_F(UsuariosDoGrupo, RemovingOneselfTakesTheGroupsMenuItemsAway) {
    // Created as a natural person with a user row, so that the window lists this user among the
    // members.
    const int eu = criaUsuarioPF(QStringLiteral("ZECA ADMIN"), QStringLiteral("ZECA"));
    concede(gerentes, Seguranca::OperacaoUsuariosDosGrupos);
    associa(eu, gerentes);
    Local->idUsuario = eu;
    Local->Nome = QStringLiteral("ZECA ADMIN");
    // The order matters: the codes are loaded for the user set just above, and the menu item must
    // exist before they are applied to the menu.
    Local->SelecionaOperacoes();
    QAction* relatorio = itemDeMenu(100000500);
    Local->DesabilitaOperacoes(janelaPrincipal.get());
    // Without this the last check would prove nothing, as the item might have been disabled from
    // the start.
    ASSERT_TRUE(relatorio->isEnabled());

    TfrmCadUsuarioGrupo f;
    f.show();
    escolheGrupo(f, QStringLiteral("GERENTES"));
    item(f.lsvDetalhe, QStringLiteral("ZECA - ZECA ADMIN"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(membros(), QList<int>{ana});
    // The test does not refresh the menu itself; saving in the window has to do it.
    EXPECT_FALSE(relatorio->isEnabled());
}
