// The product registration: margins, the save checks, lens ranges, codes,
// the read-only extras, the supplier codes and the keys.
#include "StockTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "stock/ufrmCadMarca.h"
#include "stock/ufrmCadProduto.h"
#include "stock/ufrmHistoricoProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>

// Exercises the product form, from the price arithmetic up to saving, searching and picking
// related records. SetUp seeds the classifications that preencheValido selects when it fills an
// insert, so a test can then spoil or change just the part it is about. The tests work the form's
// buttons and keys, then compare its widgets with columns read through coluna. Two members tell
// the state of the form: Op, which is i while inserting and b once a save has succeeded, and
// ChaveID, the key of the current product. The margin calculation is tested on its own, without
// form or fixture.
class Produto : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // No group is created here: the tests rely on group 1 and the lens group being there once
        // the base SetUp has run.
        marca = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("ZORVI"));
        modelo = criaClassificacao(QStringLiteral("tbgModelo"), QStringLiteral("AVIADOR"));
        fabricante =
                criaClassificacao(QStringLiteral("tbgFabricante"), QStringLiteral("FABRICA SUL"));
        material = criaClassificacao(QStringLiteral("tbgMaterial"), QStringLiteral("ACETATO"));
    }
    // Showing and activating a window take effect through the event loop, and a widget gets
    // keyboard focus only in an active window, so the focus and key tests depend on this wait. A
    // failed ASSERT here leaves only the helper; the calling test runs on.
    void mostra(TfrmCadProduto& f) {
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // A product that passes every check, typed on an insert.
    void preencheValido(TfrmCadProduto& f, int idGrupo = 1) {
        f.EdtDescricao->setText(QStringLiteral("ARMAÇÃO ZORVI 52"));
        f.EdtReferencia->setText(QStringLiteral("ZV-52"));
        TGeral::LocalizaItemComboBox(f.cmbGrupo, idGrupo);
        // Runs the group handler outright, so the lens box is enabled or disabled to match the
        // group before a test types into it.
        f.cmbGrupoChange();
        TGeral::LocalizaItemComboBox(f.cmbMarca, marca);
        TGeral::LocalizaItemComboBox(f.cmbModelo, modelo);
        TGeral::LocalizaItemComboBox(f.cmbFabricante, fabricante);
        TGeral::LocalizaItemComboBox(f.cmbMaterial, material);
        f.edtcdNCM->setText(QStringLiteral("90031910"));
        TGeral::LocalizaItemComboBox(f.cmbSituacao, 1);
        TGeral::LocalizaItemComboBox(f.cmbOrigem, 1);
        // The gross price goes in before the sale price, because the margins are worked out when
        // the sale price changes. In the reverse order they would still rest on the old gross
        // price.
        f.fedtVlPrecoBruto->setValor(80);
        f.fedtVlVenda->setValor(199.9);
    }
    // Reads one column of one product. The column name is placed in the text because a bound
    // parameter can stand only for a value; the key is bound. A database null comes back as a null
    // QVariant, which several tests check for.
    QVariant coluna(int idProduto, const QString& c) {
        // Column names are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM tbgProduto WHERE idProduto = :p").arg(c),
                      {{QStringLiteral("p"), idProduto}});
    }
    int marca = 0, modelo = 0, fabricante = 0, material = 0;
};

TEST(CalculaMargens, MarkupAndMarginsFromTheTwoPrices) {
    struct Caso {
        const char* nome;
        double bruto, venda;
        double markup, margem, prcMargem;
    };
    // In the ordinary case the markup is 150 / 100 = 1.5, the margin 150 - 100 = 50 and the
    // percentage 50 / 150, about 33.33, so it is taken on the sale price. With a gross price of 0
    // the divisor becomes 1 and the markup is 150; with a sale price of 0 the percentage is 0
    // instead of a division by zero.
    const Caso casos[] = {
            {"no gross price divides by one", 0, 150, 150, 150, 100},
            {"ordinary", 100, 150, 1.5, 50, 100.0 / 3.0},
            {"no sale price", 80, 0, 0, -80, 0},
            {"both zero", 0, 0, 0, 0, 0},
            {"sold at a loss", 120, 100, 100.0 / 120.0, -20, -20},
            {"cents", 33.33, 99.99, 99.99 / 33.33, 66.66, 66.66 / 99.99 * 100},
    };
    for (const Caso& c : casos) {
        const Margens m =
                CalculaMargens(Currency::fromDouble(c.bruto), Currency::fromDouble(c.venda));
        // Markup and percentage are doubles and need a tolerance; the margin is a Currency and is
        // compared exactly.
        EXPECT_NEAR(m.markup, c.markup, 1e-9) << c.nome;
        EXPECT_EQ(m.margem, Currency::fromDouble(c.margem)) << c.nome;
        EXPECT_NEAR(m.prcMargem, c.prcMargem, 1e-9) << c.nome;
    }
}

TEST_F(Produto, TheValuesTabShowsMarkupAndMarginsWhenTheSalePriceChanges) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.fedtVlPrecoBruto->setValor(0);
    f.fedtVlVenda->setValor(150);
    EXPECT_EQ(f.fedtMarkup->text(), QStringLiteral("150,00"));
    EXPECT_EQ(f.fedtMargem->text(), QStringLiteral("150,00"));
    EXPECT_EQ(f.fedtPrcMargem->text(), QStringLiteral("100,00"));
    // The gross price alone does not recompute them.
    f.fedtVlPrecoBruto->setValor(100);
    // Still 150 - 0 from the earlier sale price; a recalculation would have given 50.
    EXPECT_EQ(f.fedtMargem->text(), QStringLiteral("150,00"));
    // Changing the sale price brings in the gross price of 100 set above: 0 - 100 gives -100,00,
    // and the percentage falls back to 0,00.
    f.fedtVlVenda->setValor(0);
    EXPECT_EQ(f.fedtPrcMargem->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.fedtMargem->text(), QStringLiteral("-100,00"));
}

TEST_F(Produto, TheSaveChecksRunInOrderAndNameTheirTab) {
    // Owns the code and the reference that the two duplicate cases type.
    criaProduto({QStringLiteral("789100"), QStringLiteral("OUTRO"), QStringLiteral("REF-USADA")});
    struct Caso {
        const char* nome;
        // Spoils a form that is otherwise valid, so the message can come only from the check the
        // case is about.
        std::function<void(TfrmCadProduto&)> estraga;
        const char* mensagem;
        const char* aba; // nullptr: the tab stays where it was
        // Finds the widget that must have the focus after the refusal. It is a function because
        // each case builds its own form, which does not exist yet when the table is made.
        std::function<QWidget*(TfrmCadProduto&)> campo;
    };
    // The rows follow the order in which the save runs its checks. The duplicate code and
    // reference are typed with blanks around them and must be recognised all the same, and index 0
    // of a combo stands for no choice.
    const Caso casos[] = {
            {"code of another product",
             [](TfrmCadProduto& f) { f.EdtCdProduto->setText(QStringLiteral(" 789100 ")); },
             "O código informado já foi associado a outro produto!", nullptr,
             [](TfrmCadProduto& f) { return f.EdtCdProduto; }},
            {"blank description",
             [](TfrmCadProduto& f) { f.EdtDescricao->setText(QStringLiteral("  ")); },
             "Preencha o Campo 'Descrição'!", nullptr,
             [](TfrmCadProduto& f) { return f.EdtDescricao; }},
            {"blank reference",
             [](TfrmCadProduto& f) { f.EdtReferencia->setText(QStringLiteral(" ")); },
             "Preencha o Campo 'Referência'!", nullptr,
             [](TfrmCadProduto& f) { return f.EdtReferencia; }},
            {"reference of another product",
             [](TfrmCadProduto& f) { f.EdtReferencia->setText(QStringLiteral("REF-USADA ")); },
             "A referência informada já foi associada a outro produto!", nullptr,
             [](TfrmCadProduto& f) { return f.EdtReferencia; }},
            {"no group", [](TfrmCadProduto& f) { f.cmbGrupo->setCurrentIndex(0); },
             "Selecione o 'Grupo'!", nullptr, [](TfrmCadProduto& f) { return f.cmbGrupo; }},
            {"no brand", [](TfrmCadProduto& f) { f.cmbMarca->setCurrentIndex(0); },
             "Selecione a 'Marca'!", nullptr, [](TfrmCadProduto& f) { return f.cmbMarca; }},
            {"no material", [](TfrmCadProduto& f) { f.cmbMaterial->setCurrentIndex(0); },
             "Selecione o 'Material'!", nullptr, [](TfrmCadProduto& f) { return f.cmbMaterial; }},
            {"no model", [](TfrmCadProduto& f) { f.cmbModelo->setCurrentIndex(0); },
             "Selecione o 'Modelo'!", nullptr, [](TfrmCadProduto& f) { return f.cmbModelo; }},
            {"no manufacturer", [](TfrmCadProduto& f) { f.cmbFabricante->setCurrentIndex(0); },
             "Selecione o 'Fabricante'!", nullptr,
             [](TfrmCadProduto& f) { return f.cmbFabricante; }},
            {"blank NCM", [](TfrmCadProduto& f) { f.edtcdNCM->setText(QStringLiteral("   ")); },
             "Preencha o Campo 'NCM'!", "tbsTributacao",
             [](TfrmCadProduto& f) { return f.edtcdNCM; }},
            {"no tax situation", [](TfrmCadProduto& f) { f.cmbSituacao->setCurrentIndex(0); },
             "Selecione a situação tributária da mercadoria!", "tbsTributacao",
             [](TfrmCadProduto& f) { return f.cmbSituacao; }},
            {"no origin", [](TfrmCadProduto& f) { f.cmbOrigem->setCurrentIndex(0); },
             "Selecione a origem da mercadoria!", "tbsTributacao",
             [](TfrmCadProduto& f) { return f.cmbOrigem; }},
            {"sale price 0", [](TfrmCadProduto& f) { f.fedtVlVenda->setValor(0); },
             "Preencha o Campo 'Valor de Venda'!", "tbsValores",
             [](TfrmCadProduto& f) { return f.fedtVlVenda; }},
            {"the first failing check wins",
             [](TfrmCadProduto& f) {
                 // Four fields fail at once, on the main part of the form and on two tabs. Only
                 // the description may be reported, and the tab must not move for the NCM or the
                 // price.
                 f.EdtDescricao->clear();
                 f.cmbGrupo->setCurrentIndex(0);
                 f.edtcdNCM->clear();
                 f.fedtVlVenda->setValor(0);
             },
             "Preencha o Campo 'Descrição'!", nullptr,
             [](TfrmCadProduto& f) { return f.EdtDescricao; }},
    };
    // Counted after the seeded product, so the comparison in the loop shows that a refused save
    // adds no row.
    const int produtos = contaLinhas(QStringLiteral("tbgProduto"));
    for (const Caso& c : casos) {
        TfrmCadProduto f;
        mostra(f);
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preencheValido(f);
        c.estraga(f);
        // No check in the table opens the suppliers tab. Starting from it shows both that a check
        // with a tab switches to it and that one without a tab leaves the page alone.
        f.PGCTributos->setCurrentWidget(f.tbsFornecedores);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        ASSERT_FALSE(dialogs->messages.empty()) << c.nome;
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(f.PGCTributos->currentWidget()->objectName(),
                  QLatin1String(c.aba ? c.aba : "tbsFornecedores"))
                << c.nome;
        EXPECT_EQ(f.focusWidget(), c.campo(f)) << c.nome;
        // The form must still be inserting, so that the user can correct the field and save again.
        EXPECT_EQ(f.Op, TOperacao::i) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgProduto")), produtos) << c.nome;
        dialogs->verifyConsumed();
        // Emptied so that the next case cannot pass on the message of this one.
        dialogs->messages.clear();
    }
}

TEST_F(Produto, InsertGivesACodeWhenNoneIsTypedAndUpdateNeverChangesIt) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_FALSE(f.EdtCdProduto->isReadOnly());
    preencheValido(f);
    f.chkSemContagem->setChecked(true);
    // A CEST of blanks only must be stored as null, not as a blank text.
    f.edtCEST->setText(QStringLiteral(" "));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    const int id = f.ChaveID;
    // The code box was left empty, so this code was given by the save. The box must show it
    // afterwards and be read-only again.
    const QString codigo = coluna(id, QStringLiteral("cdProduto")).toString();
    EXPECT_FALSE(codigo.isEmpty());
    EXPECT_EQ(f.EdtCdProduto->text(), codigo);
    EXPECT_TRUE(f.EdtCdProduto->isReadOnly());
    EXPECT_EQ(f.PGCTributos->currentWidget(), f.tbsTributacao);
    EXPECT_EQ(coluna(id, QStringLiteral("dsProduto")).toString(),
              QStringLiteral("ARMAÇÃO ZORVI 52"));
    EXPECT_EQ(coluna(id, QStringLiteral("flSemContagem")).toInt(), 1);
    EXPECT_TRUE(coluna(id, QStringLiteral("CEST")).isNull());
    // The test typed neither a unit nor a status, so UN and 1 are what an insert stores by itself.
    EXPECT_EQ(coluna(id, QStringLiteral("sgUnidade")).toString(), QStringLiteral("UN"));
    EXPECT_EQ(coluna(id, QStringLiteral("idStatus")).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(coluna(id, QStringLiteral("vlVenda"))),
              Currency::fromDouble(199.9));
    // An untouched cost is stored as null, not as 0, although its box shows 0,00 for it.
    EXPECT_TRUE(coluna(id, QStringLiteral("vlCustoNota")).isNull());

    // Another product with a code of its own and the same reference as an
    // update may leave it.
    TfrmCadProduto g;
    mostra(g);
    QTest::mouseClick(g.tbtInclui, Qt::LeftButton);
    preencheValido(g);
    // The blanks around a typed code are dropped: 78912345 is what must reach the table.
    g.EdtCdProduto->setText(QStringLiteral(" 78912345 "));
    // The first product already holds ZV-52, and an insert with a reference in use is refused.
    g.EdtReferencia->setText(QStringLiteral("OUTRA"));
    QTest::mouseClick(g.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(g.Op, TOperacao::b);
    EXPECT_EQ(coluna(g.ChaveID, QStringLiteral("cdProduto")).toString(),
              QStringLiteral("78912345"));

    QTest::mouseClick(g.tbtAltera, Qt::LeftButton);
    EXPECT_TRUE(g.EdtCdProduto->isReadOnly());
    // The same reference that an insert could not take is accepted on an update, without a
    // message.
    g.EdtReferencia->setText(QStringLiteral("ZV-52"));
    // Read-only stops typing but not setText, so the box really holds the other product's code
    // here. The update has to ignore it and keep 78912345.
    g.EdtCdProduto->setText(codigo);
    QTest::mouseClick(g.tbtGrava, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(coluna(g.ChaveID, QStringLiteral("cdProduto")).toString(),
              QStringLiteral("78912345"));
    EXPECT_EQ(coluna(g.ChaveID, QStringLiteral("cdReferencia")).toString(),
              QStringLiteral("ZV-52"));
}

TEST_F(Produto, LensRangesBelongToTheLensGroupOnly) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f, TfrmCadProduto::GrupoLente);
    EXPECT_TRUE(f.gbLente->isEnabled());
    // Zero does not mean the same in every lens field: a minimum diameter of 0 is stored as 0,
    // while 0 in iedtAbbe and dedtIR is stored as null.
    f.iedtDiametroMin->setValor(0);
    f.iedtDiametroMax->setValor(70);
    f.iedtAbbe->setValor(0);
    f.iedtAlturaMin->setValor(14);
    f.dedtEsfericoMin->setValor(-8);
    f.dedtEsfericoMax->setValor(6.5);
    f.dedtIR->setValor(0);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int lente = f.ChaveID;
    EXPECT_EQ(coluna(lente, QStringLiteral("nnDiametroMin")).toInt(), 0);
    EXPECT_FALSE(coluna(lente, QStringLiteral("nnDiametroMin")).isNull());
    EXPECT_EQ(coluna(lente, QStringLiteral("nnDiametroMax")).toInt(), 70);
    EXPECT_TRUE(coluna(lente, QStringLiteral("nnAbbe")).isNull());
    EXPECT_TRUE(coluna(lente, QStringLiteral("nnIR")).isNull());
    EXPECT_DOUBLE_EQ(coluna(lente, QStringLiteral("nnEsfericoMin")).toDouble(), -8.0);
    EXPECT_DOUBLE_EQ(coluna(lente, QStringLiteral("nnEsfericoMax")).toDouble(), 6.5);

    // Typed for a lens, then the group changes: nothing is stored.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f, TfrmCadProduto::GrupoLente);
    // The lens saved above has taken the default reference, so this insert needs another one to
    // pass the checks.
    f.EdtReferencia->setText(QStringLiteral("ARM-1"));
    f.iedtAbbe->setValor(42);
    f.dedtIR->setValor(1.67);
    // Leaving the lens group disables the box and clears what was typed in it, so the 42 entered
    // above reads 0.
    f.cmbGrupo->setCurrentIndex(f.cmbGrupo->findData(1));
    EXPECT_FALSE(f.gbLente->isEnabled());
    EXPECT_EQ(f.iedtAbbe->Valor(), 0);
    // Values left in the fields by any other way are not stored either.
    f.iedtAbbe->setValor(42);
    // The fields are filled again after the group change cleared them, so only the save itself can
    // keep the values out of the table.
    f.dedtIR->setValor(1.67);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The columns never typed are listed too. For an untouched product outside the lens group even
    // the minimum diameter must be null, not the 0 that a lens may store.
    for (const char* c : {"nnDiametroMin", "nnDiametroMax", "nnAbbe", "nnAlturaMin", "nnAlturaMax",
                          "nnEsfericoMin", "nnEsfericoMax", "nnCilindricoMin", "nnCilindricoMax",
                          "nnAdicaoMin", "nnAdicaoMax", "nnIR"})
        EXPECT_TRUE(coluna(f.ChaveID, QLatin1String(c)).isNull()) << c;
}

TEST_F(Produto, EveryNumberShowsInTheFormatOfItsBox) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f, TfrmCadProduto::GrupoLente);
    f.fedtVlVenda->setValor(2196);
    f.dedtEsfericoMin->setValor(-8);
    f.dedtEsfericoMax->setValor(6);
    f.dedtCilindricoMin->setValor(-10.25);
    f.iedtDiametroMax->setValor(70);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Going to the list and back loads the fields from the table, so the texts checked below are
    // formatted from stored values and not left over from typing.
    f.PGC->setCurrentWidget(f.tbsLista);
    f.PGC->setCurrentWidget(f.tbsDados);

    struct Caso {
        QLineEdit* campo;
        const char* texto;
    };
    // The margin is 2196 - 80 = 2116. The text of -10.25 takes seven characters with its blank and
    // sign, more than can be typed in that box, and still has to show whole.
    const Caso casos[] = {
            // dioptres: two decimals, a negative one with its blank and sign, never cut
            {f.dedtEsfericoMin, " -8,00"},
            {f.dedtEsfericoMax, "6,00"},
            {f.dedtCilindricoMin, " -10,25"},
            {f.dedtAdicaoMin, "0,00"}, // left empty
            {f.dedtIR, "0,00"},
            // integers as digits
            {f.iedtDiametroMax, "70"},
            {f.iedtDiametroMin, "0"},
            // money with two decimals, empty ones too
            {f.fedtVlVenda, "2196,00"},
            {f.fedtVlPrecoBruto, "80,00"},
            {f.fedtVlCustoNota, "0,00"},
            {f.fedtMargem, "2116,00"},
            {f.fedtICMSCompra, "0,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.campo->text(), QString::fromUtf8(c.texto))
                << c.campo->objectName().toStdString();
    // The leading blank and the decimal comma must not disturb reading the number back from the
    // text.
    EXPECT_DOUBLE_EQ(f.dedtCilindricoMin->Valor(), -10.25);

    // At most five characters are typed in a dioptre box.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.dedtEsfericoMax->setFocus();
    // Selecting everything makes the keys replace the 6,00 shown. The sixth digit is then dropped,
    // which leaves 12345.
    f.dedtEsfericoMax->selectAll();
    QTest::keyClicks(f.dedtEsfericoMax, QStringLiteral("123456"));
    EXPECT_EQ(f.dedtEsfericoMax->text(), QStringLiteral("12345"));
    EXPECT_DOUBLE_EQ(f.dedtEsfericoMax->Valor(), 12345);
}

TEST_F(Produto, BrowsingIsReadOnlyAndEditingOpensAllButTheCode) {
    // It is the only product, so the form stands on it without a search.
    const int id = criaProduto({QStringLiteral("500"), QStringLiteral("ESTOJO")});
    TfrmCadProduto f;
    mostra(f);
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.ChaveID, id);
    EXPECT_EQ(f.EdtCdProduto->text(), QStringLiteral("500"));
    EXPECT_TRUE(f.tbsDados->isEnabled());
    EXPECT_TRUE(f.EdtDescricao->isReadOnly());
    EXPECT_TRUE(f.fedtVlVenda->isReadOnly());
    EXPECT_FALSE(f.cmbGrupo->isEnabled());
    EXPECT_FALSE(f.chkSemContagem->isEnabled());
    EXPECT_FALSE(f.btnMarca->isEnabled());
    EXPECT_FALSE(f.gbLente->isEnabled());
    // Without a focus policy the Tab key and the mouse pass the code by; the insert at the end of
    // the test gives it back.
    EXPECT_EQ(f.EdtCdProduto->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_FALSE(f.EdtDescricao->isReadOnly());
    EXPECT_TRUE(f.cmbGrupo->isEnabled());
    EXPECT_TRUE(f.EdtCdProduto->isReadOnly());
    // These boxes show purchase taxes and calculated values, so they stay closed during an edit
    // too. The casts are there because an initializer list needs one common type.
    for (QLineEdit* exibido :
         {static_cast<QLineEdit*>(f.fedtICMSVenda), static_cast<QLineEdit*>(f.fedtMarkup),
          static_cast<QLineEdit*>(f.fedtvlLiquido), static_cast<QLineEdit*>(f.iedtIPI)})
        EXPECT_TRUE(exibido->isReadOnly()) << exibido->objectName().toStdString();

    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    EXPECT_EQ(f.PGCTributos->currentWidget(), f.tbsTributacao);
    EXPECT_TRUE(f.EdtDescricao->isReadOnly());

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_FALSE(f.EdtCdProduto->isReadOnly());
    EXPECT_EQ(f.EdtCdProduto->focusPolicy(), Qt::StrongFocus);
    // The insert must start from empty fields, without the description of the product shown
    // before.
    EXPECT_TRUE(f.EdtDescricao->text().isEmpty());
}

TEST_F(Produto, TheLatestPurchaseTaxesAndTheNetPriceAreShown) {
    // The sale price is 300 and the gross price 120; no tax row exists yet, so the taxes show zero
    // and the net price is the full 120.
    const int id = criaProduto({QStringLiteral("600"), QStringLiteral("LENTE"), {}, 2, 300, 120});
    TfrmCadProduto f;
    mostra(f);
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.fedtICMSCompra->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.iedtIPI->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.fedtvlLiquido->text(), QStringLiteral("120,00"));
    // Leaves the data tab, so that coming back to it reads the tax rows inserted below.
    f.PGC->setCurrentWidget(f.tbsLista);

    // The first figure only numbers the row and is not stored; the others are ICMS, IPI and
    // discount. The second row is the later one, so its values must be shown.
    for (const char* valores : {"1, 10, 2, 5", "2, 18.5, 3.25, 7.5"}) {
        const QStringList v = QString::fromLatin1(valores).split(QStringLiteral(", "));
        exec(QStringLiteral("INSERT INTO tbgTributacaoProduto (idProduto, vlICMS, aliqIPI, "
                            "vlDesconto) VALUES (:p, :i, :a, :d)"),
             {{QStringLiteral("p"), id},
              {QStringLiteral("i"), v[1].toDouble()},
              {QStringLiteral("a"), v[2].toDouble()},
              {QStringLiteral("d"), v[3].toDouble()}});
    }
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.fedtICMSCompra->text(), QStringLiteral("18,50"));
    EXPECT_EQ(f.iedtIPI->text(), QStringLiteral("3,25"));
    EXPECT_EQ(f.fedtvlDesconto->text(), QStringLiteral("7,50"));
    // The net price is 120 - 7.5 = 112,50. Markup and margin still rest on the gross price: 300 /
    // 120 = 2,50 and 300 - 120 = 180,00.
    EXPECT_EQ(f.fedtvlLiquido->text(), QStringLiteral("112,50"));
    EXPECT_EQ(f.fedtMarkup->text(), QStringLiteral("2,50"));
    EXPECT_EQ(f.fedtMargem->text(), QStringLiteral("180,00"));
}

TEST_F(Produto, SearchesAndTheStatusFilter) {
    const int a = criaProduto({QStringLiteral("78001"), QStringLiteral("ARMAÇÃO PRETA")});
    // This code contains 78 but does not start with it, so a code search for 78 that matched
    // anywhere would wrongly return it.
    const int b = criaProduto({QStringLiteral("17800"), QStringLiteral("ARMAÇÃO AZUL")});
    const int c = criaProduto({QStringLiteral("78002"), QStringLiteral("ESTOJO PRETO")});
    // Gives one product the second status, so that the filter has something to separate.
    exec(QStringLiteral("UPDATE tbgProduto SET idStatus = 2 WHERE idProduto = :p"),
         {{QStringLiteral("p"), c}});
    TfrmCadProduto f;
    mostra(f);
    // Sorts the keys found, so the comparisons do not depend on the order of the grid.
    auto ids = [&f] {
        QList<int> out;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            out << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("idProduto"))).toInt();
        std::sort(out.begin(), out.end());
        return out;
    };
    auto pesquisa = [&f](int entrada, const QString& texto) {
        f.cmbLocalizaPor->setCurrentIndex(entrada);
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    };
    EXPECT_EQ(f.cmbLocalizaPor->itemText(0), QStringLiteral("Código "));
    pesquisa(0, QStringLiteral("78"));
    EXPECT_EQ(ids(), (QList<int>{a, c}));
    // A search by description matches inside the text and ignores case: preT finds both PRETA and
    // PRETO.
    pesquisa(1, QStringLiteral("preT"));
    EXPECT_EQ(ids(), (QList<int>{a, c}));
    pesquisa(2, QStringLiteral("1780"));
    EXPECT_EQ(ids(), (QList<int>{b}));
    // The status filter narrows the search: the code 78 matched two products before, and entry 1
    // leaves the one whose status was not changed. Entry 2 below leaves the other.
    f.cmbStatusFiltro->setCurrentIndex(1);
    pesquisa(0, QStringLiteral("78"));
    EXPECT_EQ(ids(), (QList<int>{a}));
    f.cmbStatusFiltro->setCurrentIndex(2);
    pesquisa(1, QStringLiteral("PRET"));
    EXPECT_EQ(ids(), (QList<int>{c}));
}

TEST_F(Produto, RemovingASupplierCodeTakesOnlyThisProductsLink) {
    const int a = criaProduto({QStringLiteral("700"), QStringLiteral("ARMAÇÃO A")});
    const int b = criaProduto({QStringLiteral("701"), QStringLiteral("ARMAÇÃO B")});
    const int forn =
            criaFornecedor(QStringLiteral("ÓTICA DISTRIBUIDORA"), QStringLiteral("11222333000181"));
    const int outro =
            criaFornecedor(QStringLiteral("LENTES BRASIL"), QStringLiteral("44555666000172"));
    // The supplier uses one code for both products (told apart by EAN on its notes).
    for (const auto& [p, f, cd] : {std::tuple{a, forn, "X1"}, {b, forn, "X1"}, {a, outro, "L-9"}})
        exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                            "cdProdutoFornecedor) VALUES (:p, :f, :c)"),
             {{QStringLiteral("p"), p},
              {QStringLiteral("f"), f},
              {QStringLiteral("c"), QLatin1String(cd)}});
    TfrmCadProduto f;
    mostra(f);
    // With two products in the table, the right one must be current before the data tab loads its
    // suppliers.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idProduto"), a));
    f.PGC->setCurrentWidget(f.tbsDados);
    ASSERT_EQ(f.lsvFornecedor->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvFornecedor->topLevelItem(0)->text(0), QStringLiteral("X1"));
    EXPECT_EQ(f.lsvFornecedor->topLevelItem(0)->text(1), QStringLiteral("ÓTICA DISTRIBUIDORA"));
    EXPECT_EQ(f.lsvFornecedor->topLevelItem(0)->text(2),
              QStringLiteral("ÓTICA DISTRIBUIDORA LTDA"));
    // The tax number was given as bare digits and is shown with its punctuation.
    EXPECT_EQ(f.lsvFornecedor->topLevelItem(0)->text(3), QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(f.tlbFornecedor->isEnabled());

    // While browsing: the list acts at once.
    f.lsvFornecedor->setCurrentItem(f.lsvFornecedor->topLevelItem(0));
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja remover o fornecedor da lista ?"));
    QTest::mouseClick(f.tbtExcluiFornecedor, Qt::LeftButton);
    ASSERT_EQ(f.lsvFornecedor->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvFornecedor->topLevelItem(0)->text(0), QStringLiteral("L-9"));
    // The other product's link with the same supplier and code must survive.
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProdutoFornecedor WHERE idProduto = :p"),
                   {{QStringLiteral("p"), b}})
                    .toInt(),
            1);

    // Answering no must leave the list alone, so the one remaining line is still there for the
    // second try.
    dialogs->answer(mrNo,
                    QStringLiteral("Tem certeza que deseja limpar a lista de fornecedores ?"));
    QTest::mouseClick(f.tbtRemoveFornecedores, Qt::LeftButton);
    EXPECT_EQ(f.lsvFornecedor->topLevelItemCount(), 1);
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja limpar a lista de fornecedores ?"));
    QTest::mouseClick(f.tbtRemoveFornecedores, Qt::LeftButton);
    EXPECT_EQ(f.lsvFornecedor->topLevelItemCount(), 0);
    // With no supplier left there is nothing to remove, and the toolbar closes. The single row
    // counted next is the second product's link.
    EXPECT_FALSE(f.tlbFornecedor->isEnabled());
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProdutoFornecedor")), 1);
}

TEST_F(Produto, ThePickButtonRefillsTheComboAndSelectsTheChosenKey) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // The brand is created after the form has filled its combo, so the combo cannot know it until
    // the pick refills it.
    const int nova = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA NOVA"));
    EXPECT_EQ(f.cmbMarca->findData(nova), -1);
    // Registered before the click, because the click does not return until the modal form is done.
    // The function plays the user: it finds the new brand, presses OK and hands back the form's
    // own result.
    dialogs->onModal(QStringLiteral("TfrmCadMarca"), [nova](QDialog& d) {
        auto& m = static_cast<TfrmCadMarca&>(d);
        // The brand form must have been opened for picking, not as a registration of its own.
        EXPECT_TRUE(m.Secundaria);
        m.show();
        EXPECT_TRUE(m.QRY->Locate(QStringLiteral("idMarca"), nova));
        QTest::mouseClick(m.btnOK, Qt::LeftButton);
        return m.result();
    });
    QTest::mouseClick(f.btnMarca, Qt::LeftButton);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbMarca), nova);
    EXPECT_EQ(f.cmbMarca->currentText(), QStringLiteral("MARCA NOVA"));
}

TEST_F(Produto, EnterMovesThroughTheTabsAndSavesFromTheSalePrice) {
    TfrmCadProduto f;
    mostra(f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f);
    // Starts on a tab that is not the expected one, so the move to the tax tab is really caused by
    // Enter.
    f.PGCTributos->setCurrentWidget(f.tbsFornecedores);
    f.cmbStatus->setFocus();
    QTest::keyClick(f.cmbStatus, Qt::Key_Return);
    EXPECT_EQ(f.PGCTributos->currentWidget(), f.tbsTributacao);
    for (QLineEdit* e : {f.edtcdNCM, f.edtCEST}) {
        // Enter in the previous round moved to the values tab, so each field needs its own tab in
        // front again before it can take the focus.
        f.PGCTributos->setCurrentWidget(f.tbsTributacao);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(f.PGCTributos->currentWidget(), f.tbsValores) << e->objectName().toStdString();
    }
    f.fedtVlVenda->setFocus();
    // Enter in the sale price saves as the save button does: the form returns to browsing and one
    // row exists.
    QTest::keyClick(f.fedtVlVenda, Qt::Key_Return);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProduto")), 1);
}

TEST_F(Produto, TheHistoryButtonNeedsAProduct) {
    TfrmCadProduto f;
    mostra(f);
    // The table is still empty, so there is no current product and the button must answer with
    // this message.
    dialogs->answer(mrOk, QStringLiteral("Selecione um produto"));
    QTest::mouseClick(f.tbtHistorico, Qt::LeftButton);

    // The product is created behind the form's back; F5 on the grid reloads the list and makes it
    // available to the button.
    const int id = criaProduto({QStringLiteral("800"), QStringLiteral("ESTOJO")});
    QTest::keyClick(f.dbg, Qt::Key_F5);
    dialogs->onModal(QStringLiteral("TfrmHistoricoProduto"), [id](QDialog& d) {
        // The history form receives the key as text, hence the conversion before comparing.
        EXPECT_EQ(static_cast<TfrmHistoricoProduto&>(d).idProduto, QString::number(id));
        return int(mrCancel);
    });
    QTest::mouseClick(f.tbtHistorico, Qt::LeftButton);
    // Just one modal for two clicks: the first, without a product, must not have opened the
    // history.
    EXPECT_EQ(dialogs->modalsShown.size(), 1u);
}
