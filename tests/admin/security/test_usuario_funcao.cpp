// The users of each job function.
#include "SegurancaTest.h"
#include "admin/ufrmCadUsuarioFuncao.h"
#include "core/ModalResult.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// Matches column 0 of the top-level items exactly, so users are looked up by the whole "ANA - ANA
// SOUZA" text. A miss is recorded with ADD_FAILURE, which does not stop the test, and yields null.
QTreeWidgetItem* usuarioNaLista(QTreeWidget* lista, const QString& texto) {
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        if (lista->topLevelItem(i)->text(0) == texto) return lista->topLevelItem(i);
    ADD_FAILURE() << "no item " << texto.toStdString();
    return nullptr;
}

// Keeps the order on screen, so comparing with a QStringList checks the sorting as well as the
// content.
QStringList textosDaLista(QTreeWidget* lista) {
    QStringList out;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) out << lista->topLevelItem(i)->text(0);
    return out;
}
} // namespace

// Starting state for each test: Ana is in VENDEDOR, Caio in GERENTE and Bia in no function, so a
// tick can be tried on a user who moves and on one who had nothing.
class UsuariosDaFuncao : public SegurancaTest {
protected:
    void SetUp() override {
        SegurancaTest::SetUp();
        vendedor = criaFuncao(u"VENDEDOR"_s);
        gerente = criaFuncao(u"GERENTE"_s);
        ana = criaUsuarioPF(u"ANA SOUZA"_s, u"ANA"_s);
        bia = criaUsuarioPF(u"BEATRIZ LIMA"_s, u"BIA"_s);
        caio = criaUsuarioPF(u"CAIO PRADO"_s, u"CAIO"_s);
        daFuncao(ana, vendedor);
        daFuncao(caio, gerente);
    }
    // Writes straight to the table, past the form, which lets a test play another workstation. An
    // empty QVariant takes the function away.
    void daFuncao(int usuario, QVariant funcao) {
        exec(u"UPDATE segUsuario SET idFuncao = :f WHERE idPessoa = :p"_s,
             {{u"f"_s, funcao}, {u"p"_s, usuario}});
    }
    // Reads the stored row, not the screen. Check for no function with isNull(), since toInt()
    // would turn a null into 0.
    QVariant funcaoDe(int usuario) {
        return scalar(u"SELECT idFuncao FROM segUsuario WHERE idPessoa = :p"_s,
                      {{u"p"_s, usuario}});
    }
    void escolhe(TfrmCadUsuarioFuncao& f, const QString& funcao) {
        f.LsvGrupo->setCurrentItem(usuarioNaLista(f.LsvGrupo, funcao));
    }

    int vendedor = 0, gerente = 0;
    int ana = 0, bia = 0, caio = 0;
};

TEST_F(UsuariosDaFuncao, TickingMovesAUserUntickingLeavesHimWithoutFunction) {
    TfrmCadUsuarioFuncao f;
    f.show();
    EXPECT_EQ(f.windowTitle(), u"Cadastro de Usuários do Grupo"_s);
    EXPECT_EQ(f.lblGrupo->text(), u"Selecione uma Funcao:"_s);
    // VENDEDOR was created first, so this order shows the list is sorted by name.
    EXPECT_EQ(textosDaLista(f.LsvGrupo), (QStringList{u"GERENTE"_s, u"VENDEDOR"_s}));
    EXPECT_EQ(textosDaLista(f.lsvDetalhe), QStringList{u"CAIO - CAIO PRADO"_s})
            << "the first function, its users only";
    // Turns the filter off: Ana and Bia are not in GERENTE and must be listed before they can be
    // ticked.
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    usuarioNaLista(f.lsvDetalhe, u"ANA - ANA SOUZA"_s)->setCheckState(0, Qt::Checked);
    usuarioNaLista(f.lsvDetalhe, u"BIA - BEATRIZ LIMA"_s)->setCheckState(0, Qt::Checked);
    usuarioNaLista(f.lsvDetalhe, u"CAIO - CAIO PRADO"_s)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    // The function is a single column of the user's row, so ticking Ana under GERENTE overwrites
    // VENDEDOR.
    EXPECT_EQ(funcaoDe(ana).toInt(), gerente);
    EXPECT_EQ(funcaoDe(bia).toInt(), gerente);
    EXPECT_TRUE(funcaoDe(caio).isNull());
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    EXPECT_EQ(textosDaLista(f.lsvDetalhe),
              (QStringList{u"ANA - ANA SOUZA"_s, u"BIA - BEATRIZ LIMA"_s}));
    escolhe(f, u"VENDEDOR"_s);
    EXPECT_EQ(textosDaLista(f.lsvDetalhe), QStringList()) << "Ana left her former function";
}

// Only the changed ticks are written: what another workstation changed
// meanwhile for the other users stays.
TEST_F(UsuariosDaFuncao, SavingWritesOnlyTheChangedTicks) {
    TfrmCadUsuarioFuncao f;
    f.show();
    escolhe(f, u"VENDEDOR"_s);
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    // Changes Caio after the form has loaded its list; the save that follows has no changed tick
    // to write.
    daFuncao(caio, {});
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_TRUE(funcaoDe(caio).isNull());
    EXPECT_EQ(funcaoDe(ana).toInt(), vendedor);
    usuarioNaLista(f.lsvDetalhe, u"BIA - BEATRIZ LIMA"_s)->setCheckState(0, Qt::Checked);
    // The form still shows Caio unticked under VENDEDOR. A save that wrote every unticked row
    // would clear his new GERENTE, and the last check would catch it.
    daFuncao(caio, gerente);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(funcaoDe(bia).toInt(), vendedor);
    EXPECT_EQ(funcaoDe(caio).toInt(), gerente);
}

// The ticks are one transaction: Bia's move is undone when Caio's fails.
TEST_F(UsuariosDaFuncao, AFailedTickUndoesTheOthers) {
    TfrmCadUsuarioFuncao f;
    f.show();
    escolhe(f, u"VENDEDOR"_s);
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    usuarioNaLista(f.lsvDetalhe, u"ANA - ANA SOUZA"_s)->setCheckState(0, Qt::Unchecked);
    usuarioNaLista(f.lsvDetalhe, u"BIA - BEATRIZ LIMA"_s)->setCheckState(0, Qt::Checked);
    usuarioNaLista(f.lsvDetalhe, u"CAIO - CAIO PRADO"_s)->setCheckState(0, Qt::Checked);
    // With his row gone, Caio's tick has nothing to update, which makes the save fail partway.
    exec(u"DELETE FROM segUsuario WHERE idPessoa = :p"_s, {{u"p"_s, caio}});
    // The answer is scripted before the click because the message opens while the click is being
    // handled.
    dialogs->answer(mrOk, u"Usuário não encontrado."_s);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    dialogs->verifyConsumed();
    // Ana's untick is undone too, so the rollback covers removals as well as additions.
    EXPECT_EQ(funcaoDe(ana).toInt(), vendedor);
    EXPECT_TRUE(funcaoDe(bia).isNull());
}

TEST_F(UsuariosDaFuncao, TheProcedureTakesOneUsersKeyAsAnInteger) {
    struct Caso {
        const char* nome;
        QVariant pessoa;
        QVariant funcao;
        bool aceito;
    };
    // The refused cases come first, and the accepted ones start from a different value: Bia goes
    // from none to GERENTE, Caio from GERENTE to none. The first case holds a valid key, so it is
    // refused for its type alone.
    const Caso casos[] = {
            {"a key as text", QString::number(bia), gerente, false},
            {"a list of keys", QString::number(bia) + u", "_s + QString::number(caio), gerente,
             false},
            {"a function that is not there", bia, gerente + 100, false},
            {"a user that is not there", caio + 100, gerente, false},
            {"an integer key", bia, gerente, true},
            {"no function", caio, QVariant(), true},
    };
    for (const Caso& k : casos) {
        db::StoredProc sp(&conn(), u"SPUUsuarioFuncao"_s);
        sp.ParamByName(u"@idPessoa"_s).Value = k.pessoa;
        sp.ParamByName(u"@idFuncao"_s).Value = k.funcao;
        if (k.aceito) {
            EXPECT_NO_THROW(sp.ExecProc()) << k.nome;
            EXPECT_TRUE(sp.Sucesso()) << k.nome;
        } else {
            // Only db::Recusa passes; any other exception type fails the case.
            EXPECT_THROW(sp.ExecProc(), db::Recusa) << k.nome;
        }
    }
    EXPECT_EQ(funcaoDe(bia).toInt(), gerente);
    EXPECT_TRUE(funcaoDe(caio).isNull());
    // Ana is in none of the cases, so her row must come through unchanged.
    EXPECT_EQ(funcaoDe(ana).toInt(), vendedor);
}
