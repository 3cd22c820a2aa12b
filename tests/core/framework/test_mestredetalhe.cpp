// The master-detail registration form: fixed pages and detail pages.
#include "FrameworkTest.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Job functions again, with two pages of own fields and one detail page.
class TfrmCadMDTeste : public TfrmCad_SPMestreDetalhe {
public:
    // Tab order matters here: tbsPrincipal is page 0, tbsComplemento page 1 and tbsDetalhe page 2,
    // and esperaPaginas checks them by those positions.
    explicit TfrmCadMDTeste(QWidget* parent = nullptr) : TfrmCad_SPMestreDetalhe(parent) {
        setObjectName(QStringLiteral("frmCadMDTeste"));
        // Pages 0 and 1 count as fixed and those after them as detail pages, so a further fixed
        // page would have to be added before tbsDetalhe and this number raised.
        QtdAbasFixas = 2;
        SPI.setProcedureName(QStringLiteral("SPItbgFuncao"));
        SPU.setProcedureName(QStringLiteral("SPUtbgFuncao"));
        SPD.setProcedureName(QStringLiteral("SPDtbgFuncao"));
        edtNome = new QLineEdit(tbsPrincipal);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        (new QVBoxLayout(tbsPrincipal))->addWidget(edtNome);
        // Created without a parent because addTab hands the page over to the tab widget, which
        // then deletes it.
        tbsComplemento = new QWidget;
        tbsComplemento->setObjectName(QStringLiteral("tbsComplemento"));
        pgcDados->addTab(tbsComplemento, QStringLiteral("Complemento"));
        tbsDetalhe = new QWidget;
        tbsDetalhe->setObjectName(QStringLiteral("tbsDetalhe"));
        pgcDados->addTab(tbsDetalhe, QStringLiteral("Usuários"));
    }
    void MontaQry(bool p) override {
        MontaLista(QStringLiteral("SELECT F.idFuncao, F.nmFuncao FROM tbgFuncao F"),
                   QStringLiteral("F.idFuncao"), QStringLiteral("F.nmFuncao"), p);
    }
    // Fills only the input parameters; the new key comes back through the same procedure object
    // and is picked up by SetKey.
    void SetInsert() override {
        SPI.ParamByName(QStringLiteral("@nmFuncao")).Value = edtNome->text();
        SPI.ParamByName(QStringLiteral("@flComissaoLoja")).Value = false;
    }
    void SetDelete() override { SPD.ParamByName(QStringLiteral("@idFuncao")).Value = ChaveID; }
    // Valid only after the insert has run, because @idFuncao is read here as the procedure's
    // output.
    void SetKey() override { ChaveID = SPI.ParamByName(QStringLiteral("@idFuncao")).Value.toInt(); }
    // Copies the current row of the list into the form, including the ChaveID that SetDelete later
    // sends.
    void SetFields() override {
        ChaveID = QRY->FieldByName(QStringLiteral("idFuncao")).AsInteger();
        edtNome->setText(QRY->FieldByName(QStringLiteral("nmFuncao")).AsString());
    }
    // This hook and RetornaDados only log their names, so a test can check the order in which the
    // base form calls them.
    void SetVisible() override { ordem << QStringLiteral("SetVisible"); }
    void RetornaDados() override { ordem << QStringLiteral("RetornaDados"); }
    QLineEdit* edtNome;
    QWidget* tbsComplemento;
    QWidget* tbsDetalhe;
    QStringList ordem;
};

} // namespace

class MestreDetalhe : public FrameworkTest {
protected:
    // Fixed pages stay visible and are merely enabled or disabled, while the detail page is shown
    // or hidden. The text in quando tells which step failed, as the same checks run after several
    // clicks.
    static void esperaPaginas(TfrmCadMDTeste& f, bool fixasHabilitadas, bool detalheVisivel,
                              const char* quando) {
        EXPECT_EQ(f.tbsPrincipal->isEnabled(), fixasHabilitadas) << quando;
        EXPECT_EQ(f.tbsComplemento->isEnabled(), fixasHabilitadas) << quando;
        EXPECT_TRUE(f.pgcDados->isTabVisible(0)) << quando;
        EXPECT_TRUE(f.pgcDados->isTabVisible(1)) << quando;
        EXPECT_EQ(f.pgcDados->isTabVisible(2), detalheVisivel) << quando;
    }
};

TEST_F(MestreDetalhe, DetailPagesHideWhileTheRecordIsEdited) {
    TfrmCadMDTeste f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro"));
    EXPECT_EQ(f.BtnLocaliza->text(), QStringLiteral("Pesquisar"));
    // Only the first two entries are compared, so later calls of the hooks do not matter.
    EXPECT_EQ(f.ordem.mid(0, 2),
              (QStringList{QStringLiteral("SetVisible"), QStringLiteral("RetornaDados")}));

    // Inserting opens the fixed pages for typing and hides the detail page, whose rows would need
    // a master key that does not exist yet.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    esperaPaginas(f, true, false, "inserting");
    EXPECT_EQ(f.pgcDados->currentIndex(), 0);
    f.edtNome->setText(QStringLiteral("CAIXA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // A completed save stays on the data tab, in the browse layout.
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    esperaPaginas(f, false, true, "after saving");

    // Moves to the second fixed page first, to show that editing does not jump back to page 0.
    f.pgcDados->setCurrentIndex(1);
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.pgcDados->currentIndex(), 1); // a fixed page that was showing stays
    esperaPaginas(f, true, false, "editing");
    // Cancelling goes back to the list tab, unlike a save, which stays on the data tab; the page
    // layout is the same after both.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    esperaPaginas(f, false, true, "cancelled");
}

TEST_F(MestreDetalhe, EditAndDeleteNeedARow) {
    TfrmCadMDTeste f;
    f.show();
    // The table is empty, so there is no row to act on. Each click raises its own box and needs
    // its own reply.
    dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
}

TEST_F(MestreDetalhe, DeleteReturnsToTheListInTheBrowseLayout) {
    // Two rows are needed: the form opens on CAIXA, which is deleted without being selected, and
    // GERENTE must remain.
    exec(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('CAIXA')"));
    exec(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('GERENTE')"));
    TfrmCadMDTeste f;
    f.show();
    // The confirmation is the only box expected; a successful delete shows no further message.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
    // The list was read again: only the record left is in it.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmFuncao")).AsString(), QStringLiteral("GERENTE"));
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_EQ(f.Op, TOperacao::b);
    esperaPaginas(f, false, true, "after deleting");
}
