// Shop stock: the coloured tree with its ideal quantity, and the manual edits.
#include "StockTest.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/NumericEdits.h"
#include "stock/ufrmAlteraEstoqueLoja.h"
#include "stock/ufrmCadProduto.h"
#include "stock/ufrmEstoqueLoja.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// Drives the shop stock windows through real widget clicks against a test database and checks the
// screen, the tables and the history rows. Each test seeds shops, products and stock rows with the
// helpers inherited from StockTest, opens a form, registers the dialog replies it expects and only
// then clicks. EstoqueLoja serves the tests of the coloured product tree, its searches and the
// ideal quantity. AlteraEstoque serves those of manual corrections, where an accepted insert,
// change or delete must leave a history row with its justification. Both fixtures keep the ids of
// their seeded records in members that SetUp refills.
class EstoqueLoja : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        loja = criaLoja(QStringLiteral("Ótica Centro"));
    }
    // Selects the shop in the list before turning to the data page, so that page shows the wanted
    // shop. The ASSERT macro needs a void function and leaves only this helper on failure; the
    // calling test carries on.
    void abreLoja(TfrmEstoqueLoja& f, int idLoja) {
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idLoja"), idLoja));
        f.PGC->setCurrentWidget(f.tbsDados);
    }
    QTreeWidgetItem* no(TfrmEstoqueLoja& f, const QString& descricao) {
        // Matches the whole text of column 0 at any depth, so products inside groups are found
        // too. Group nodes carry their count in the text, as in "LENTES (2)", and would need that
        // full text to match.
        const auto achados =
                f.tvProdutos->findItems(descricao, Qt::MatchExactly | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }
    // Reads the top level only, in display order: group nodes and products without a group, not
    // the products inside groups.
    QStringList topo(TfrmEstoqueLoja& f) {
        QStringList out;
        for (int i = 0; i < f.tvProdutos->topLevelItemCount(); ++i)
            out << f.tvProdutos->topLevelItem(i)->text(0);
        return out;
    }
    int loja = 0;
};

TEST(CorEstoque, RedWithoutStockAmberBelowTheIdealBlackOtherwise) {
    struct Caso {
        const char* nome;
        int atual, ideal;
        QColor cor;
    };
    // Having no stock wins over the ideal: 0 on hand with ideal 0 is red although the ideal is
    // met. Amber needs stock strictly below the ideal, so 3 of 5 is amber and 5 of 5 is black. An
    // ideal of 0 can't turn a positive quantity amber.
    const Caso casos[] = {{"nothing on hand", 0, 0, Qt::red},
                          {"negative", -2, 0, Qt::red},
                          {"below the ideal", 3, 5, TfrmEstoqueLoja::CorAbaixoIdeal},
                          {"at the ideal", 5, 5, Qt::black},
                          {"above the ideal", 9, 5, Qt::black},
                          {"no ideal set", 1, 0, Qt::black}};
    for (const Caso& c : casos) EXPECT_EQ(CorEstoque(c.atual, c.ideal), c.cor) << c.nome;
}

TEST_F(EstoqueLoja, TheTreeGroupsTheShopsProductsAndColoursThem) {
    // The last value is the product's group: 2 puts both lenses under LENTES, 1 puts the frame
    // under ARMAÇÕES, and 0 leaves AVULSO outside the groups.
    const int lentes = criaProduto({QStringLiteral("10"), QStringLiteral("LENTE A"), {}, 2});
    const int lentesB = criaProduto({QStringLiteral("11"), QStringLiteral("LENTE B"), {}, 2});
    const int armacao = criaProduto({QStringLiteral("20"), QStringLiteral("ARMAÇÃO X"), {}, 1});
    const int semGrupo = criaProduto({QStringLiteral("30"), QStringLiteral("AVULSO"), {}, 0});
    const int outraLoja = criaLoja(QStringLiteral("Norte"));
    criaEstoque(lentes, loja, -2, 0);
    criaEstoque(lentesB, loja, 3, 5);
    criaEstoque(armacao, loja, 5, 5);
    criaEstoque(semGrupo, loja, 0, 0);
    // A row of the same product in another shop, which must not show up in this shop's tree,
    // counts or quantities.
    criaEstoque(armacao, outraLoja, 1, 0);
    // Two tax rows with different gross values for one product: the form must show a single
    // purchase value, 45,50, and still list the product once.
    exec(QStringLiteral("INSERT INTO tbgTributacaoProduto (idProduto, vlBruto) VALUES (:p, 40), "
                        "(:p, 45.5)"),
         {{QStringLiteral("p"), armacao}});

    TfrmEstoqueLoja f;
    abreLoja(f, loja);
    EXPECT_EQ(f.lblLoja->text(), QStringLiteral("ÓTICA CENTRO"));
    // Products without a group first, at the top level; counts include empty rows.
    EXPECT_EQ(topo(f), (QStringList{QStringLiteral("AVULSO"), QStringLiteral("ARMAÇÕES (1)"),
                                    QStringLiteral("LENTES (2)")}));
    // Four stock rows belong to this shop; the fifth one, for Norte, is left out.
    EXPECT_EQ(f.ProdutosLoja.size(), 4);
    EXPECT_EQ(no(f, QStringLiteral("LENTE A"))->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(no(f, QStringLiteral("LENTE B"))->foreground(0).color(),
              TfrmEstoqueLoja::CorAbaixoIdeal);
    EXPECT_EQ(no(f, QStringLiteral("ARMAÇÃO X"))->foreground(0).color(), QColor(Qt::black));
    EXPECT_EQ(no(f, QStringLiteral("AVULSO"))->foreground(0).color(), QColor(Qt::red));

    // Making the node current is what fills the detail fields, without any click on a button.
    f.tvProdutos->setCurrentItem(no(f, QStringLiteral("ARMAÇÃO X")));
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("20"));
    EXPECT_EQ(f.fedtVlCompra->text(), QStringLiteral("45,50"));
    EXPECT_EQ(f.fedtVlVenda->text(), QStringLiteral("100,00"));
    // The total is the quantity on hand times the sale price: 5 x 100,00 = 500,00.
    EXPECT_EQ(f.fedtValorTotal->text(), QStringLiteral("500,00"));
    EXPECT_EQ(f.iedtDisponiveis->Valor(), 5);
    EXPECT_EQ(f.iedtQtIdeal->Valor(), 5);
    // Selecting a product only displays it; the fields stay locked until an edit is started.
    EXPECT_FALSE(f.gbDadosProduto->isEnabled());
}

TEST_F(EstoqueLoja, TheCodeSearchSelectsTheExactCodeOnly) {
    // 123 is a prefix of 1234, so a search by prefix could stop at the wrong product. The
    // lower-case code ab9 is there to test letter case.
    criaEstoque(criaProduto({QStringLiteral("123"), QStringLiteral("PRIMEIRO")}), loja, 1);
    criaEstoque(criaProduto({QStringLiteral("1234"), QStringLiteral("SEGUNDO")}), loja, 1);
    criaEstoque(criaProduto({QStringLiteral("ab9"), QStringLiteral("TERCEIRO")}), loja, 1);
    TfrmEstoqueLoja f;
    abreLoja(f, loja);
    // The blanks around the code must be ignored, otherwise 1234 wouldn't be found.
    f.bedtBusca->setText(QStringLiteral(" 1234 "));
    QTest::mouseClick(f.btnBusca, Qt::LeftButton);
    ASSERT_NE(f.tvProdutos->currentItem(), nullptr);
    EXPECT_EQ(f.tvProdutos->currentItem()->text(0), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(f.edtDescricao->text(), QStringLiteral("SEGUNDO"));
    // A different letter case, a mere prefix and an unknown code all miss. A miss leaves the
    // earlier selection in place, hence SEGUNDO each time.
    for (const char* sem : {"AB9", "12", "999"}) {
        f.bedtBusca->setText(QLatin1String(sem));
        QTest::mouseClick(f.btnBusca, Qt::LeftButton);
        EXPECT_EQ(f.tvProdutos->currentItem()->text(0), QStringLiteral("SEGUNDO")) << sem;
    }
}

TEST_F(EstoqueLoja, TheIdealQuantityIsEditedOnASelectedProduct) {
    const int p = criaProduto({QStringLiteral("55"), QStringLiteral("ESTOJO")});
    criaEstoque(criaProduto({QStringLiteral("56"), QStringLiteral("FLANELA")}), loja, 3);
    // 4 on hand with an ideal of 2 starts out black, so the amber checked after saving can only
    // come from the new ideal.
    const int linha = criaEstoque(p, loja, 4, 2);
    TfrmEstoqueLoja f;
    abreLoja(f, loja);
    EXPECT_FALSE(f.tbtInclui->isVisible());
    EXPECT_FALSE(f.tbtExclui->isVisible());
    // The reply is registered before the click because the click runs the handler, and with it the
    // message, before returning.
    dialogs->answer(mrOk, QStringLiteral("Selecione um item!"));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.tvProdutos->setCurrentItem(f.tvProdutos->topLevelItem(0)); // a group node
    dialogs->answer(mrOk, QStringLiteral("Selecione um item!"));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Neither attempt may leave browsing: a missing selection and a group node are refused alike.
    EXPECT_EQ(f.Op, TOperacao::b);

    f.tvProdutos->setCurrentItem(no(f, QStringLiteral("ESTOJO")));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    EXPECT_TRUE(f.gbDadosProduto->isEnabled());
    f.iedtQtIdeal->setValor(9);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT qtIdeal FROM estProdutoLoja WHERE idProdutoLoja = :l"),
                     {{QStringLiteral("l"), linha}})
                      .toInt(),
              9);
    // Saving the ideal must leave the quantity on hand alone.
    EXPECT_EQ(estoque(p, loja).toInt(), 4);
    EXPECT_FALSE(f.gbDadosProduto->isEnabled());
    EXPECT_TRUE(f.tbsDados->isEnabled());
    // Rebuilt, the same product selected and now below its ideal.
    ASSERT_NE(f.tvProdutos->currentItem(), nullptr);
    EXPECT_EQ(f.tvProdutos->currentItem()->text(0), QStringLiteral("ESTOJO"));
    // 4 on hand against the new ideal of 9 is below it, so the node has turned amber.
    EXPECT_EQ(f.tvProdutos->currentItem()->foreground(0).color(), TfrmEstoqueLoja::CorAbaixoIdeal);

    // Cancelling puts the stored value back on screen.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.iedtQtIdeal->setValor(1);
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    EXPECT_EQ(f.iedtQtIdeal->Valor(), 9);
    EXPECT_TRUE(f.tbsDados->isEnabled());
}

TEST_F(EstoqueLoja, ShopsAreTheUsersAndProductSearchesWantUnitsOnHand) {
    const int norte = criaLoja(QStringLiteral("Norte"));
    // Passing false keeps this shop out of the user's own shops. Its 5 units would otherwise make
    // it match the product searches below.
    const int alheia = criaLoja(QStringLiteral("Sul"), false);
    const int p = criaProduto(
            {QStringLiteral("77"), QStringLiteral("ÓCULOS AZUL"), QStringLiteral("OA-1")});
    criaEstoque(p, loja, 1);
    criaEstoque(p, norte, 0);
    criaEstoque(p, alheia, 5);
    TfrmEstoqueLoja f;
    f.show();
    auto lojas = [&f] {
        QList<int> out;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            out << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("idLoja"))).toInt();
        return out;
    };
    // Norte comes first although it was created after the other shop, so the order isn't that of
    // creation. Its stock of 0 doesn't matter while no product search is active.
    EXPECT_EQ(lojas(), (QList<int>{norte, loja}));
    // Entries 1, 2 and 3 search by description, code and reference. Norte drops out because it
    // holds 0 units, leaving the shop with 1. "oculos" must find "ÓCULOS AZUL", so accents and
    // letter case are ignored.
    for (const auto& [entrada, texto] : {std::pair{1, "oculos"}, {2, "77"}, {3, "OA-1"}}) {
        f.cmbLocalizaPor->setCurrentIndex(entrada);
        f.EdtTextoLocaliza->setText(QLatin1String(texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        EXPECT_EQ(lojas(), QList<int>{loja}) << texto;
    }
    // Entry 0 searches the shop's own name, which has no need of stock: "nor" finds Norte even
    // with 0 units.
    f.cmbLocalizaPor->setCurrentIndex(0);
    f.EdtTextoLocaliza->setText(QStringLiteral("nor"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    EXPECT_EQ(lojas(), QList<int>{norte});
}

// ------------------------------------------------------------- manual edits

class AlteraEstoque : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        concede({100000045}); // "Alterar Estoque"
        loja = criaLoja(QStringLiteral("CENTRO"));
        norte = criaLoja(QStringLiteral("NORTE"));
        produto = criaProduto(
                {QStringLiteral("300"), QStringLiteral("ARMAÇÃO"), QStringLiteral("AR-300")});
    }
    // Picks the product in the product form opened by the product button.
    void escolheProduto(TfrmAlteraEstoqueLoja& f, int idProduto) {
        // The handler must be in place before the button is clicked, as it stands in for the user
        // while the product form is open. It picks the row, presses OK and hands the form's result
        // back to the caller as the modal answer. The cast relies on the class name given here.
        dialogs->onModal(QStringLiteral("TfrmCadProduto"), [idProduto](QDialog& d) {
            auto& p = static_cast<TfrmCadProduto&>(d);
            EXPECT_TRUE(p.ToolBar1->isHidden());
            p.show();
            EXPECT_TRUE(p.QRY->Locate(QStringLiteral("idProduto"), idProduto));
            QTest::mouseClick(p.btnOK, Qt::LeftButton);
            return p.result();
        });
        QTest::mouseClick(f.btnProduto, Qt::LeftButton);
    }
    QVariant historico(const QString& coluna) {
        // Column names are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM estProdutoLojaHistorico ORDER BY "
                                     "idProdutoLojaHistorico DESC")
                              .arg(coluna) +
                      db::Dialect::limit(1));
    }
    int loja = 0, norte = 0, produto = 0;
};

TEST_F(AlteraEstoque, ARowIsCreatedWithItsJustificationAndADuplicateIsRefused) {
    TfrmAlteraEstoqueLoja f;
    f.show();
    EXPECT_EQ(f.cmbLojaFiltro->currentText(), QStringLiteral("CENTRO"));
    EXPECT_EQ(f.QRY->RecordCount(), 0);

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_TRUE(f.cmbLojaCadastro->isEnabled());
    escolheProduto(f, produto);
    EXPECT_EQ(f.idProduto, produto);
    EXPECT_EQ(f.bedtProduto->text(), QStringLiteral("300"));
    EXPECT_EQ(f.edtReferencia->text(), QStringLiteral("AR-300"));
    // The row goes to NORTE while the list is still filtered on CENTRO, so that the filter can be
    // seen to follow the saved row.
    TGeral::LocalizaItemComboBox(f.cmbLojaCadastro, norte);
    f.iedtQtDisponivel->setValor(6);
    f.iedtQtIdeal->setValor(4);
    f.edtJustificativa->setPlainText(
            QStringLiteral("Estoque inicial conferido na abertura da loja"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(estoque(produto, norte).toInt(), 6);
    // The list now shows the saved row's shop.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLojaFiltro), norte);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.ChaveID, f.QRY->FieldByName(QStringLiteral("idProdutoLoja")).AsInteger());
    // Trimmed so that padding in the stored operation code doesn't matter.
    EXPECT_EQ(historico(QStringLiteral("tpOperacao")).toString().trimmed(), QStringLiteral("I"));
    EXPECT_EQ(historico(QStringLiteral("dsJustificativa")).toString(),
              QStringLiteral("Estoque inicial conferido na abertura da loja"));
    EXPECT_EQ(historico(QStringLiteral("idUsuario")).toInt(), idUsuario);

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    escolheProduto(f, produto);
    TGeral::LocalizaItemComboBox(f.cmbLojaCadastro, norte);
    // This text is long enough to be accepted, so the refusal can only come from the repeated
    // product and shop.
    f.edtJustificativa->setPlainText(QStringLiteral("Outra tentativa de cadastrar o mesmo"));
    dialogs->answer(mrOk, QStringLiteral("Produto já adicionado!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // A duplicate ends the insert and returns to browsing, unlike a short justification, which
    // keeps the form in editing.
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estProdutoLoja WHERE idProduto = :p"),
                     {{QStringLiteral("p"), produto}})
                      .toInt(),
              1);
}

TEST_F(AlteraEstoque, AJustificationNeedsTwentyCharactersBesidesSpaces) {
    struct Caso {
        const char* nome;
        const char* texto;
        bool aceita;
    };
    // Spaces aren't counted. The first text has 25 characters but 25 - 6 = 19 letters and fails,
    // while the fourth reaches 20 letters whatever its spacing. 19 and 20 letters mark the two
    // sides of the limit.
    const Caso casos[] = {
            {"25 characters, 6 of them spaces", "abc de fgh ij klm no pqrs", false},
            {"19 letters", "abcdefghijklmnopqrs", false},
            {"empty", "", false},
            {"20 letters and spaces", "  a b c d e f g h i j k l m n o p q r s t  ", true},
            {"20 letters", "abcdefghijklmnopqrst", true},
    };
    const int linha = criaEstoque(produto, loja, 2, 1);
    for (const Caso& c : casos) {
        TfrmAlteraEstoqueLoja f;
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idProdutoLoja"), linha));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        // Shop and product identify the row, so they are locked while altering; inserting leaves
        // the shop open.
        EXPECT_FALSE(f.cmbLojaCadastro->isEnabled()) << c.nome;
        EXPECT_FALSE(f.btnProduto->isEnabled()) << c.nome;
        // One more than the stored figure, so that an accepted save shows as +1 and a refused one
        // as no change. The two accepted cases take the stock from 2 to 3 and then to 4.
        f.iedtQtDisponivel->setValor(estoque(produto, loja).toInt() + 1);
        f.edtJustificativa->setPlainText(QLatin1String(c.texto));
        if (!c.aceita)
            dialogs->answer(mrOk, QStringLiteral("A justificativa é Obrigatória e deve contér no "
                                                 "Minimo 20 Caracteres!"));
        const QVariant antes = estoque(produto, loja);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(f.Op, c.aceita ? TOperacao::b : TOperacao::u) << c.nome;
        EXPECT_EQ(estoque(produto, loja).toInt(), antes.toInt() + (c.aceita ? 1 : 0)) << c.nome;
        // Checked on each pass, so a message that failed to appear is reported in its own case and
        // doesn't answer a later one.
        dialogs->verifyConsumed();
    }
    EXPECT_EQ(historico(QStringLiteral("tpOperacao")).toString().trimmed(), QStringLiteral("U"));
    // The newest row is that of the last accepted case, from 3 to 4.
    EXPECT_EQ(historico(QStringLiteral("qtAtual")).toInt() -
                      historico(QStringLiteral("qtAtualAnterior")).toInt(),
              1);
    EXPECT_EQ(historico(QStringLiteral("dsJustificativa")).toString(),
              QStringLiteral("abcdefghijklmnopqrst"));
}

TEST_F(AlteraEstoque, ACorrectionStartsFromTheStoredFigureAndLosesNoSaleMadeMeanwhile) {
    const int linha = criaEstoque(produto, loja, 10, 4);
    TfrmAlteraEstoqueLoja f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idProdutoLoja"), linha));
    // A sale after the list was read is what "Alterar" shows.
    movimentaComoEstoquista(3, loja, {{produto, 3}});
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // 10 - 3 = 7: the figure is read again when the edit starts, not taken from the list loaded
    // earlier.
    EXPECT_EQ(f.iedtQtDisponivel->Valor(), 7);
    EXPECT_EQ(f.iedtQtIdeal->Valor(), 4);

    // A sale while the user types makes the figure on screen stale: the
    // correction is refused, nothing is written and the form stays in editing.
    movimentaComoEstoquista(3, loja, {{produto, 2}});
    f.iedtQtDisponivel->setValor(8);
    f.edtJustificativa->setPlainText(QStringLiteral("Contagem de conferência do balcão"));
    dialogs->answer(mrOk, QStringLiteral("Cancele e clique em Alterar novamente"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(f.Op, TOperacao::u);
    // 7 - 2 = 5 is the true stock. Writing the typed 8 here would have wiped out the sale of 2
    // units.
    EXPECT_EQ(estoque(produto, loja).toInt(), 5);
    // No history row at all: the refused correction left none, and the two sales don't write to
    // this table.
    EXPECT_EQ(contaLinhas(QStringLiteral("estProdutoLojaHistorico")), 0);

    // Altering again starts from the current figure and goes through.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idProdutoLoja"), linha));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.iedtQtDisponivel->Valor(), 5);
    f.iedtQtDisponivel->setValor(8);
    f.edtJustificativa->setPlainText(QStringLiteral("Contagem de conferência do balcão"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // On failure, the dialog texts seen so far are printed to show which message stopped the save.
    EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(estoque(produto, loja).toInt(), 8);
    // The history records the figure that was really replaced, 5, and not the 10 or 7 seen
    // earlier.
    EXPECT_EQ(historico(QStringLiteral("qtAtualAnterior")).toInt(), 5);
    EXPECT_EQ(historico(QStringLiteral("qtAtual")).toInt(), 8);
}

TEST_F(AlteraEstoque, ADeleteIsJustifiedToo) {
    const int linha = criaEstoque(produto, loja, 2, 1);
    TfrmAlteraEstoqueLoja f;
    f.show();
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    // Cancelling the justification keeps the row.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->onModal(QStringLiteral("TfrmMensagemJustificativa"),
                     [](QDialog&) { return int(mrCancel); });
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(estoque(produto, loja).toInt(), 2);

    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->onModal(QStringLiteral("TfrmMensagemJustificativa"), [](QDialog& d) {
        auto& j = static_cast<TfrmMensagemJustificativa&>(d);
        j.mmoMsg->setPlainText(QStringLiteral("Produto cadastrado na loja errada"));
        // Confirming runs the dialog's own handler, which sets the result returned below.
        j.btnConfirmarClick();
        return j.result();
    });
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    // A null value means that the stock row is gone, as opposed to a quantity of 0.
    EXPECT_TRUE(estoque(produto, loja).isNull());
    // The history row keeps the id and last quantity of the deleted stock row.
    EXPECT_EQ(historico(QStringLiteral("idProdutoLoja")).toInt(), linha);
    EXPECT_EQ(historico(QStringLiteral("tpOperacao")).toString().trimmed(), QStringLiteral("D"));
    EXPECT_EQ(historico(QStringLiteral("qtAtualAnterior")).toInt(), 2);
    EXPECT_EQ(historico(QStringLiteral("dsJustificativa")).toString(),
              QStringLiteral("Produto cadastrado na loja errada"));
}

TEST_F(AlteraEstoque, TheListShowsOneOfTheUsersShopsAndSearches) {
    const int outro =
            criaProduto({QStringLiteral("3001"), QStringLiteral("ESTOJO"), QStringLiteral("ES-1")});
    criaEstoque(produto, loja, 1);
    criaEstoque(outro, loja, 1);
    criaEstoque(outro, norte, 1);
    criaLoja(QStringLiteral("ALHEIA"), false);
    TfrmAlteraEstoqueLoja f;
    f.show();
    // Only CENTRO and NORTE are offered; ALHEIA isn't one of the user's shops.
    EXPECT_EQ(f.cmbLojaFiltro->count(), 2);
    EXPECT_EQ(f.QRY->RecordCount(), 2);
    const struct {
        int entrada;
        const char* texto;
        int linhas;
    } buscas[] = {{0, "300", 1}, {0, "30", 0}, {1, "es", 1}, {1, "S-1", 0}, {2, "rma", 1}};
    for (const auto& b : buscas) {
        f.cmbLocalizaPor->setCurrentIndex(b.entrada);
        f.EdtTextoLocaliza->setText(QLatin1String(b.texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        EXPECT_EQ(f.QRY->RecordCount(), b.linhas) << b.texto;
    }
    f.cmbLojaFiltro->setCurrentIndex(f.cmbLojaFiltro->findData(norte));
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to reload the list.
    emit f.cmbLojaFiltro->activated(f.cmbLojaFiltro->currentIndex());
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    // ESTOJO doesn't contain "rma", the last text searched, so changing the shop lists its rows
    // without that search.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idProduto")).AsInteger(), outro);
}
