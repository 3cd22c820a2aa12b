// The standard registration flow, driven through the job-function form.
#include "FrameworkTest.h"
#include "admin/ufrmCadFuncao.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EnterAsTab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Procedures that fail the way a server's do: -1, or an error.
void registraProcedimentosDeFalha() {
    // Every procedure added here takes the same four parameters, so a test can point the form at
    // any of them by changing the procedure name alone.
    const QStringList params{QStringLiteral("@idFuncao"), QStringLiteral("@nmFuncao"),
                             QStringLiteral("@dsFuncao"), QStringLiteral("@flComissaoLoja")};
    // These return -1 without touching the table, so a test can also check that the row count has
    // not moved.
    for (const char* nome : {"SPItesteMenosUm", "SPUtesteMenosUm", "SPDtesteMenosUm"})
        db::ProcRegistry::add(QLatin1String(nome), params,
                              [](db::ProcContext& c) { c.setRetorno(-1); });
    // Writes as the real ones do but leaves @Retorno unset (null).
    db::ProcRegistry::add(QStringLiteral("SPItesteNulo"), params, [](db::ProcContext& c) {
        // The generated key goes back through @idFuncao. The null-return test depends on this,
        // since it compares the form's ChaveID with the key of the row just inserted.
        c.out(QStringLiteral("@idFuncao"),
              c.scalar(QStringLiteral(
                               "INSERT INTO tbgFuncao (nmFuncao) VALUES (:n) RETURNING idFuncao"),
                       {{QStringLiteral("n"), c.in(QStringLiteral("@nmFuncao"))}}));
    });
    // The row is found by the @idFuncao the form sends, so this only renames the right record if
    // the form passes the key of the one being edited.
    db::ProcRegistry::add(QStringLiteral("SPUtesteNulo"), params, [](db::ProcContext& c) {
        c.exec(QStringLiteral("UPDATE tbgFuncao SET nmFuncao = :n WHERE idFuncao = :id"),
               {{QStringLiteral("n"), c.in(QStringLiteral("@nmFuncao"))},
                {QStringLiteral("id"), c.in(QStringLiteral("@idFuncao"))}});
    });
    for (const char* nome : {"SPItesteErro", "SPUtesteErro", "SPDtesteErro"})
        db::ProcRegistry::add(QLatin1String(nome), params, [](db::ProcContext& c) {
            // All three names run this insert, even the update and delete ones. The tests count on
            // the NULL name raising a database error, so that nothing is added and no return value
            // is ever set.
            c.exec(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES (NULL)"));
        });
}

} // namespace

// Fixture for driving a real TfrmCadFuncao with simulated clicks and keys, then checking both the
// form's state and the table behind it. Tests seed rows first, optionally swap procedure names or
// permission codes, show the form, and queue the dialog replies before the action that raises
// them.
class FrmCadSP : public FrameworkTest {
protected:
    // Runs before each test, so the same procedure names are registered again every time. The base
    // class is set up first, as the rest of the fixture builds on it.
    void SetUp() override {
        FrameworkTest::SetUp();
        registraProcedimentosDeFalha();
    }
    // Writes straight to the table, bypassing the form and its procedures, and returns the new
    // key. Call it before the form is shown, since the form reads its list then and has no way to
    // notice a row added behind its back.
    int insereFuncao(const QString& nome, bool porLoja = false) {
        return scalar(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao, flComissaoLoja) VALUES (:n, "
                                     ":f) RETURNING idFuncao"),
                      {{QStringLiteral("n"), nome}, {QStringLiteral("f"), porLoja ? 1 : 0}})
                .toInt();
    }
    // Reads the names in list order, which lets tests check sorting as well as content. An empty
    // list gives an empty result, so check for rows before calling first() on it.
    QStringList nomesNaLista(TfrmCad_SP& f) {
        QStringList out;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            out << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("nmFuncao"))).toString();
        return out;
    }
    // setText replaces the previous term, so repeated searches on one form do not add up. Clicking
    // the button, instead of calling its handler, also covers the connection between them.
    void pesquisa(TfrmCad_SP& f, const QString& texto) {
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
    // Clicks the tab itself because setCurrentWidget would switch pages from code and not show how
    // the form treats a user's click. Index 0 is the list and 1 the data page.
    void clicaAba(TfrmCad_SP& f, int indice) {
        QTabBar* bar = f.PGC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(indice).center());
    }
};

TEST_F(FrmCadSP, ShowsTheFirstHundredRowsInNameOrder) {
    // The numbers are padded to three digits so that name order equals creation order: unpadded,
    // "FUNCAO 10" would sort before "FUNCAO 2". The names run from 000 to 104, so a limit of 100
    // leaves out the last five.
    for (int i = 0; i < 105; ++i)
        insereFuncao(QStringLiteral("FUNCAO %1").arg(i, 3, 10, QLatin1Char('0')));
    TfrmCadFuncao f;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 100);
    EXPECT_EQ(nomesNaLista(f).first(), QStringLiteral("FUNCAO 000"));
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_FALSE(f.pnlBaixo->isVisible());
    // A search has no row limit.
    pesquisa(f, QStringLiteral("funcao"));
    EXPECT_EQ(f.QRY->RecordCount(), 105);
    EXPECT_EQ(f.Op, TOperacao::b);
}

TEST_F(FrmCadSP, SearchIgnoresCaseAndAccents) {
    insereFuncao(QStringLiteral("Técnico em Ótica"));
    insereFuncao(QStringLiteral("VENDEDOR"));
    TfrmCadFuncao f;
    f.show();
    // The terms cover upper case with the accent, lower case without it, and mixed case. "otica"
    // matches the end of the name and "tÉcNiCo" its start, so the search has to look anywhere in
    // the text.
    for (const QString& termo :
         {QStringLiteral("ÓTICA"), QStringLiteral("otica"), QStringLiteral("tÉcNiCo")}) {
        pesquisa(f, termo);
        EXPECT_EQ(nomesNaLista(f), QStringList{QStringLiteral("Técnico em Ótica")})
                << termo.toStdString();
    }
}

TEST_F(FrmCadSP, SearchTextIsOnlyEverAValue) {
    insereFuncao(QStringLiteral("VENDEDOR"));
    insereFuncao(QStringLiteral("GERENTE"));
    TfrmCadFuncao f;
    f.show();
    // None of these strings occurs in the two names, so a literal search finds nothing. If "%" or
    // "_" acted as a wildcard both rows would come back, and ":ChaveID" must not be taken for a
    // bind parameter.
    for (const QString& termo :
         {QStringLiteral("' OR '1'='1"), QStringLiteral("'; DELETE FROM tbgFuncao; --"),
          QStringLiteral("\") OR 1=1 --"), QStringLiteral("%"), QStringLiteral("_"),
          QStringLiteral(":ChaveID"), QStringLiteral("\\")}) {
        pesquisa(f, termo);
        EXPECT_EQ(f.QRY->RecordCount(), 0) << termo.toStdString();
    }
    // Both rows are still there, so the DELETE inside the second term was treated as text. The
    // absence of messages also rules out a search that found nothing because it failed.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 2);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(FrmCadSP, EmptySearchAsksForText) {
    TfrmCadFuncao f;
    f.show();
    // The reply has to be queued before the click, because the message appears while the click is
    // being handled. The same order applies wherever a test expects a dialog.
    dialogs->answer(mrOk, QStringLiteral("Informe o que se desejar Pesquisar."));
    pesquisa(f, QString());
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
}

TEST_F(FrmCadSP, F5ReloadsWithoutTheSearch) {
    insereFuncao(QStringLiteral("VENDEDOR"));
    insereFuncao(QStringLiteral("GERENTE"));
    TfrmCadFuncao f;
    f.show();
    pesquisa(f, QStringLiteral("GER"));
    // Only GERENTE contains "GER". Requiring exactly one row here gives the F5 check its meaning:
    // the count can then return to 2 only if the filter was dropped.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    QTest::keyClick(f.dbg, Qt::Key_F5);
    EXPECT_EQ(f.QRY->RecordCount(), 2);
    // Keys in the grid switch Enter-as-Tab off, so Enter reaches the grid.
    EXPECT_FALSE(f.ACBrEnterTab1->enabled);
}

TEST_F(FrmCadSP, InsertUpdateAndDeleteThroughTheToolbar) {
    TfrmCadFuncao f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    EXPECT_TRUE(f.tbsDados->isEnabled());
    // Typed key by key so that the field's conversion to upper case is exercised. Other tests use
    // setText with names already in upper case.
    QTest::keyClicks(f.edtFuncao, QStringLiteral("gerente"));
    EXPECT_EQ(f.edtFuncao->text(), QStringLiteral("GERENTE"));
    // The button's id in the group becomes the stored flag: button 1 gives flComissaoLoja = 1,
    // listed as "Por Loja", and button 0 further down gives "Por Venda".
    f.rgTipoComissaoItens->button(1)->setChecked(true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_FALSE(f.tbsDados->isEnabled());
    const int id =
            scalar(QStringLiteral("SELECT idFuncao FROM tbgFuncao WHERE nmFuncao = 'GERENTE'"))
                    .toInt();
    EXPECT_EQ(f.ChaveID, id);
    // The description was never filled in, and it must reach the table as NULL, not as an empty
    // string.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT dsFuncao FROM tbgFuncao")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT flComissaoLoja FROM tbgFuncao")).toInt(), 1);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("TipoComissao")).AsString(),
              QStringLiteral("Por Loja"));

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    EXPECT_EQ(f.edtFuncao->text(), QStringLiteral("GERENTE"));
    // The blanks at both ends are there to be trimmed: the value stored must be "gerencia a loja".
    f.mmoDescricao->setPlainText(QStringLiteral("  gerencia a loja  "));
    f.rgTipoComissaoItens->button(0)->setChecked(true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsFuncao FROM tbgFuncao")).toString(),
              QStringLiteral("gerencia a loja"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("TipoComissao")).AsString(),
              QStringLiteral("Por Venda"));

    // The same deletion is tried twice. Answering No must leave the row in place, and only the Yes
    // that follows removes it.
    dialogs->answer(mrNo, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 0);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_FALSE(f.tbsDados->isEnabled());
    // The list was read again: the deleted record is gone from it.
    EXPECT_EQ(f.QRY->RecordCount(), 0);
}

// Every save says it saved, on the main window's status bar; a refused or
// failed one says only why it failed.
TEST_F(FrmCadSP, ASaveSaysItSavedAndAFailedOneDoesNot) {
    QMainWindow principal;
    // Local outlives this test while the window is a local variable, so the pointer has to be
    // cleared again before the function ends.
    Local->JanelaPrincipal = &principal;
    struct Caso {
        const char* nome;
        const char* insere; // the insert procedure
        // This one field decides two things: whether an error dialog is queued, and whether the
        // status bar should stay empty or show the saved message.
        const char* falha;  // the message of a failed save, or nothing
    };
    const Caso casos[] = {{"saved", "SPItbgFuncao", nullptr},
                          {"refused", "SPItesteMenosUm", "Tentativa de Inserir falhou!"},
                          {"failed", "SPItesteErro", "Aconteceu um erro ao tentar gravar"}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The window is shared by all the cases, so without this the message from the successful
        // first case would still be there when the failing ones are checked.
        principal.statusBar()->clearMessage();
        TfrmCadFuncao f;
        f.SPI.setProcedureName(QLatin1String(c.insere));
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtFuncao->setText(QStringLiteral("FUNCAO %1").arg(++n));
        if (c.falha) dialogs->answer(mrOk, QString::fromUtf8(c.falha));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(principal.statusBar()->currentMessage(),
                  c.falha ? QString() : TfrmCad_SP::MsgRegistroGravado);
        dialogs->verifyConsumed();
        // Only the error case is still editing at this point: a procedure that returns -1 sends
        // the form back to browse, while an error leaves the insert open.
        if (f.Op != TOperacao::b) f.tbtCancelaClick();
    }
    // An edit saved says so too.
    principal.statusBar()->clearMessage();
    // The first case saved "FUNCAO 1" and the other two wrote nothing, so the list holds that
    // single record and Alterar acts on it.
    TfrmCadFuncao f;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtFuncao->setText(QStringLiteral("OUTRO NOME"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(principal.statusBar()->currentMessage(), TfrmCad_SP::MsgRegistroGravado);
    // The checks above are all EXPECT. An ASSERT would return early on failure, skip this line and
    // leave Local pointing at a destroyed window.
    Local->JanelaPrincipal = nullptr;
}

TEST_F(FrmCadSP, ProcedureReportingFailureLeavesBrowseWithTheListReread) {
    struct Caso {
        const char* nome;
        TOperacao op;
        const char* mensagem;
    };
    const Caso casos[] = {{"insert", TOperacao::i, "Tentativa de Inserir falhou!"},
                          {"update", TOperacao::u, "Tentativa de Alterar falhou!"}};
    insereFuncao(QStringLiteral("VENDEDOR"));
    for (const Caso& c : casos) {
        TfrmCadFuncao f;
        // Both procedures are replaced in both cases; the button clicked below decides which one
        // the save calls.
        f.SPI.setProcedureName(QStringLiteral("SPItesteMenosUm"));
        f.SPU.setProcedureName(QStringLiteral("SPUtesteMenosUm"));
        f.show();
        QTest::mouseClick(c.op == TOperacao::i ? f.tbtInclui : f.tbtAltera, Qt::LeftButton);
        f.edtFuncao->setText(QStringLiteral("OUTRA"));
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // A return of -1 ends the edit and what was typed is given up. This differs from a
        // database error, after which the form stays in edit mode.
        EXPECT_EQ(f.Op, TOperacao::b) << c.nome;
        EXPECT_FALSE(f.tbsDados->isEnabled()) << c.nome;
        EXPECT_TRUE(f.QRY->Active()) << c.nome;
        dialogs->verifyConsumed();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
}

TEST_F(FrmCadSP, ANullRetornoCountsAsSuccess) {
    const int id = insereFuncao(QStringLiteral("VENDEDOR"));
    TfrmCadFuncao f;
    f.SPI.setProcedureName(QStringLiteral("SPItesteNulo"));
    f.SPU.setProcedureName(QStringLiteral("SPUtesteNulo"));
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtFuncao->setText(QStringLiteral("GERENTE"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Back in browse with no message means the save was accepted. The name is then read from the
    // table to show that the update really ran.
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmFuncao FROM tbgFuncao WHERE idFuncao = :id"),
                     {{QStringLiteral("id"), id}})
                      .toString(),
              QStringLiteral("GERENTE"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtFuncao->setText(QStringLiteral("CAIXA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // The new key was read (SetKey ran): the list shows the new record.
    const int novo =
            scalar(QStringLiteral("SELECT idFuncao FROM tbgFuncao WHERE nmFuncao = 'CAIXA'"))
                    .toInt();
    EXPECT_EQ(f.ChaveID, novo);
    // The table now holds GERENTE and CAIXA, yet the list has one row: after an insert it is
    // narrowed to the record with the new key. A wrong ChaveID would therefore show up here as a
    // missing or different row.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmFuncao")).AsString(), QStringLiteral("CAIXA"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(FrmCadSP, AnEmptyListOffersNoRecordToChangeDeleteOrPick) {
    const int vendedor = insereFuncao(QStringLiteral("VENDEDOR"));
    struct Caso {
        const char* nome;
        // A pointer to member lets both buttons go through identical steps, each on a fresh form.
        QToolButton* TfrmCadFuncao::*botao;
    };
    const Caso casos[] = {{"Alterar", &TfrmCadFuncao::tbtAltera},
                          {"Excluir", &TfrmCadFuncao::tbtExclui}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadFuncao f;
        f.show();
        // The record was shown once, then a search left the list empty.
        QTest::keyClick(f.dbg, Qt::Key_Return);
        ASSERT_EQ(f.ChaveID, vendedor);
        f.PGC->setCurrentWidget(f.tbsLista);
        pesquisa(f, QStringLiteral("NINGUEM"));
        ASSERT_EQ(f.QRY->RecordCount(), 0);
        dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
        QTest::mouseClick(f.*c.botao, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
        // Even a save forced through leaves the record alone.
        f.tbtGravaClick();
        EXPECT_EQ(scalar(QStringLiteral("SELECT nmFuncao FROM tbgFuncao")).toString(),
                  QStringLiteral("VENDEDOR"));
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);

    TfrmCadFuncao f;
    f.Secundaria = true;
    // An arbitrary earlier value. The first dialog must replace it with VENDEDOR's key and the
    // second must leave it empty, so neither 77 nor the earlier pick can pass for a new choice.
    Local->Coringa = QStringLiteral("77");
    // The two handlers are used in the order they are queued, one for each ShowModal call below.
    // Each runs in place of the user while the dialog is open.
    dialogs->onModal(QStringLiteral("TfrmCadFuncao"), [&](QDialog& d) {
        d.show();
        QTest::keyClick(f.dbg, Qt::Key_Return); // picks the record, but the test does not want it
        return d.result();
    });
    dialogs->onModal(QStringLiteral("TfrmCadFuncao"), [&](QDialog& d) {
        d.show();
        f.dbg->setFocus();
        pesquisa(f, QStringLiteral("NINGUEM"));
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        EXPECT_NE(d.result(), mrOk);
        return d.result();
    });
    ASSERT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(Local->Coringa, QString::number(vendedor));
    // The same form object is shown twice. Its result is still mrOk from the first pick, so it is
    // reset to keep the next check from passing or failing on the old value.
    f.setResult(0);
    EXPECT_NE(Local->ShowModal(f), mrOk);
    EXPECT_TRUE(Local->Coringa.isEmpty());
}

TEST_F(FrmCadSP, AnErrorWhileSavingKeepsTheEditSoTheUserCanRetry) {
    TfrmCadFuncao f;
    f.SPI.setProcedureName(QStringLiteral("SPItesteErro"));
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtFuncao->setText(QStringLiteral("GERENTE"));
    dialogs->answer(mrOk, QStringLiteral("Aconteceu um erro ao tentar gravar: \r\r"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // The form stays in insert mode with the data page open, enabled and still filled in, so
    // nothing has to be typed again.
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    EXPECT_TRUE(f.tbsDados->isEnabled());
    EXPECT_EQ(f.edtFuncao->text(), QStringLiteral("GERENTE"));
    EXPECT_TRUE(f.tbtGrava->isEnabled());
    // Corrected, the same edit saves.
    f.SPI.setProcedureName(QStringLiteral("SPItbgFuncao"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
    EXPECT_EQ(f.Op, TOperacao::b);
}

TEST_F(FrmCadSP, DeleteFailures) {
    insereFuncao(QStringLiteral("VENDEDOR"));
    {
        TfrmCadFuncao f;
        f.SPD.setProcedureName(QStringLiteral("SPDtesteMenosUm"));
        f.show();
        // Two replies are needed, in this order: the confirmation first, then the message that the
        // procedure refused.
        dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
        dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
        EXPECT_EQ(f.QRY->RecordCount(), 1);
    }
    {
        // An error cancels the deletion and reaches the application's handler.
        TfrmCadFuncao f;
        f.SPD.setProcedureName(QStringLiteral("SPDtesteErro"));
        f.show();
        dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
        // This text does not come from the form's own failure message, unlike the "Tentativa de
        // Excluir falhou!" of the block above, because here the procedure raises an error instead
        // of returning -1.
        dialogs->answer(mrOk, QStringLiteral("Erro: EDatabaseError."));
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_FALSE(f.tbsDados->isEnabled());
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
}

TEST_F(FrmCadSP, WritesAreRefusedWithoutTheButtonsCodeEvenWhenCalledDirectly) {
    insereFuncao(QStringLiteral("VENDEDOR"));
    const int inclui = 100000301, altera = 100000302, exclui = 100000303;
    // Logs in with no codes at all. Each button is then given a code of its own, and showing the
    // form must turn all three into refusals.
    logaCom({});
    TfrmCadFuncao f;
    f.setTagInclui(inclui);
    f.setTagAltera(altera);
    f.setTagExclui(exclui);
    f.show();
    EXPECT_TRUE(f.NaoInclui && f.NaoAltera && f.NaoExclui);

    // A toolbar that someone re-enabled, or a direct call, still writes nothing.
    f.Operacao(TOperacao::i);
    f.edtFuncao->setText(QStringLiteral("INTRUSO"));
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para Incluir nesta janela!"));
    f.tbtGravaClick();
    // A refused save keeps the operation as it was, so the form is still inserting.
    EXPECT_EQ(f.Op, TOperacao::i);

    f.Operacao(TOperacao::u);
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para Alterar nesta janela!"));
    f.tbtGravaClick();

    // Only the refusal is queued. If the form asked for confirmation before checking the code, the
    // question would meet the wrong reply.
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para Excluir nesta janela!"));
    f.tbtExcluiClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmFuncao FROM tbgFuncao")).toString(),
              QStringLiteral("VENDEDOR"));
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
}

TEST_F(FrmCadSP, HeldCodesLetTheUserWrite) {
    // The user holds just the code for Incluir, and only that button is given one, which is enough
    // for the insert to go through.
    logaCom({100000301});
    TfrmCadFuncao f;
    f.setTagInclui(100000301);
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtFuncao->setText(QStringLiteral("CAIXA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
}

TEST_F(FrmCadSP, AFormWithoutItsOwnCodeKeepsTheControlsItDisabledWhenShown) {
    logaCom({100000302});
    TfrmCadFuncao f;
    ASSERT_EQ(f.Tag(), 0);
    // Four controls cover the combinations. The two without a Tag must keep the state they were
    // given, one disabled and one enabled. The two with a Tag must follow the login whatever their
    // starting state: 100000303 is not held, so its button ends disabled, and 100000302 is held,
    // so its button ends enabled. The page is their parent, so Qt deletes them with the form.
    auto* fixo = new QLineEdit(f.tbsDados);
    fixo->setObjectName(QStringLiteral("edtFixo"));
    fixo->setEnabled(false);
    auto* livre = new QLineEdit(f.tbsDados);
    livre->setObjectName(QStringLiteral("edtLivre"));
    auto* negado = new QPushButton(f.tbsDados);
    negado->setObjectName(QStringLiteral("btnNegado"));
    negado->setProperty("Tag", 100000303);
    auto* concedido = new QPushButton(f.tbsDados);
    concedido->setObjectName(QStringLiteral("btnConcedido"));
    concedido->setProperty("Tag", 100000302);
    concedido->setEnabled(false);
    f.show();
    EXPECT_FALSE(fixo->isEnabled());
    // Qt reports a child as disabled whenever its parent is, so this also needs the data page to
    // be enabled. Check before any save or cancel, since both disable the page.
    EXPECT_TRUE(livre->isEnabled());
    EXPECT_FALSE(negado->isEnabled());
    EXPECT_TRUE(concedido->isEnabled());
}

TEST_F(FrmCadSP, PickModeReturnsTheChosenKey) {
    insereFuncao(QStringLiteral("CAIXA"));
    const int gerente = insereFuncao(QStringLiteral("GERENTE"));
    TfrmCadFuncao f;
    f.Secundaria = true;
    dialogs->onModal(QStringLiteral("TfrmCadFuncao"), [&](QDialog& d) {
        d.show();
        EXPECT_TRUE(f.pnlBaixo->isVisible());
        EXPECT_TRUE(f.ToolBar1->isVisible());
        // Rows count from 0 and are sorted by name, so row 1 is GERENTE. Choosing the second row
        // shows that the key comes from the selection and not simply from the first record.
        f.dbg->selectRow(1);
        QTest::keyClick(f.dbg, Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(Local->Coringa, QString::number(gerente));
    // The query is still open on the chosen record after the dialog closes, so a caller can read
    // its other fields and not just the key in Coringa.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmFuncao")).AsString(), QStringLiteral("GERENTE"));
}

TEST_F(FrmCadSP, SavingInPickModeReturnsTheNewKey) {
    TfrmCadFuncao f;
    f.Secundaria = true;
    dialogs->onModal(QStringLiteral("TfrmCadFuncao"), [&](QDialog& d) {
        d.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtFuncao->setText(QStringLiteral("OPTOMETRISTA"));
        // In pick mode a successful save also closes the dialog with mrOk, as if the new record
        // had been picked. The table started empty, so its only row supplies the expected key.
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(Local->Coringa, scalar(QStringLiteral("SELECT idFuncao FROM tbgFuncao")).toString());
}

TEST_F(FrmCadSP, WithoutTheFormsCodePickModeIsALookUp) {
    insereFuncao(QStringLiteral("CAIXA"));
    logaCom({});
    {
        TfrmCadFuncao f;
        // The login holds no codes, so giving the form one makes it set Consulta by itself. The
        // look-up needs both flags: Consulta with Secundaria gives "Localizar Função", while
        // either one alone keeps the full "Cadastro de Função" form. The blocks below go through
        // the other combinations.
        f.setTag(100000147);
        f.Secundaria = true;
        f.show();
        EXPECT_TRUE(f.Consulta);
        EXPECT_TRUE(f.ModoLocalizar());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Localizar Função"));
        EXPECT_FALSE(f.ToolBar1->isVisible());
        EXPECT_FALSE(f.PGC->tabBar()->isVisible());
        // Nothing may be written from a look-up, however it is asked.
        f.Operacao(TOperacao::i);
        f.edtFuncao->setText(QStringLiteral("INTRUSO"));
        dialogs->answer(mrOk, QStringLiteral("Sem permissão para Incluir nesta janela!"));
        f.tbtGravaClick();
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
    }
    {
        // Opened normally the same user gets the whole form.
        TfrmCadFuncao f;
        f.setTag(100000147);
        f.show();
        EXPECT_TRUE(f.Consulta);
        EXPECT_FALSE(f.ModoLocalizar());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Função"));
        EXPECT_TRUE(f.ToolBar1->isVisible());
    }
    {
        // A form without a code of its own is a look-up only when the caller asks.
        TfrmCadFuncao f;
        f.Secundaria = true;
        f.show();
        EXPECT_FALSE(f.ModoLocalizar());
        TfrmCadFuncao g;
        g.Secundaria = true;
        g.Consulta = true;
        g.show();
        EXPECT_TRUE(g.ModoLocalizar());
        EXPECT_EQ(g.windowTitle(), QStringLiteral("Localizar Função"));
    }
}

TEST_F(FrmCadSP, PagesChangeOnlyOverRowsAndNeverAwayFromAnEdit) {
    TfrmCadFuncao f;
    f.show();
    clicaAba(f, 1);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista); // empty list
    QTest::keyClick(f.dbg, Qt::Key_Return);        // nothing to open
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton); // Incluir still opens the data tab
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    f.edtFuncao->setText(QStringLiteral("CAIXA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    clicaAba(f, 0);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados); // while inserting
    // Cancelling leaves the data page in front but disabled. The list comes back only with the
    // next tab click, which is now allowed because no edit is open.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    EXPECT_FALSE(f.tbsDados->isEnabled());
    clicaAba(f, 0);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    QTest::keyClick(f.dbg, Qt::Key_Return); // browse: read-only data tab
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    EXPECT_FALSE(f.tbsDados->isEnabled());
    EXPECT_EQ(f.edtFuncao->text(), QStringLiteral("CAIXA"));
}

TEST_F(FrmCadSP, WorksAsAnMdiChild) {
    insereFuncao(QStringLiteral("CAIXA"));
    QMdiArea area;
    area.show();
    // The form lives on the heap because the MDI window deletes it on closing. QPointer turns null
    // when that happens, which is how the end of the test detects it.
    QPointer<TfrmCadFuncao> f = new TfrmCadFuncao;
    area.addSubWindow(f);
    f->show();
    EXPECT_EQ(f->QRY->RecordCount(), 1);
    QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
    // Answering No to the warning must stop the close while an insert is open, so the form has to
    // survive it.
    dialogs->answer(mrNo, QStringLiteral("Se sair agora perderá todas as alterações."));
    area.subWindowList().first()->close();
    EXPECT_FALSE(f.isNull());
    // With the insert cancelled there is nothing to lose, so the second close goes through without
    // a question and no reply is queued.
    QTest::mouseClick(f->tbtCancela, Qt::LeftButton);
    area.subWindowList().first()->close();
    // Deletion after a close is deferred, and no event loop is running here to carry it out.
    // Without this call the form would still exist at the final check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}
