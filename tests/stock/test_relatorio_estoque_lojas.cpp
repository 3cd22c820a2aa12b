// Stock per store: current stock at cost or sale price, accounting stock at a
// reference date at the average cost of its movements; three datasets.
#include "RelatorioEstoqueTest.h"
#include "platform/report/Document.h"
#include "stock/FiltroEstoque.h"
#include "stock/ufrmImpEstoqueLojas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

// Checks the average cost and percentage helpers on their own, then the store stock form that
// values stock at cost, sale price or average cost. The fixture records products that differ in
// how their stock came about: by entries, set by hand, or moved in and out again. Tests choose
// stores, groups, price and date on a fresh form, call Prepara and compare the rows of Relatorio,
// or press the preview button and read the pages. The helper cases explain the cents in the form's
// figures, because totals are built from the rounded average.
TEST(CustoMedio, ValueOverQuantityRoundedToTheCent) {
    struct Caso {
        const char* nome;
        const char* valor;
        qint64 quantidade;
        const char* medio;
    };
    // The result has two decimals and a half cent moves away from zero on both sides: 0.05 / 2 =
    // 0.025 becomes 0.03, and -0.025 becomes -0.03. A zero quantity returns 0.00 instead of
    // dividing.
    const Caso casos[] = {{"two at 10.00 and one at 11.00", "31.00", 3, "10.33"},
                          {"entries of 50.00 and 60.00 for 20 units", "110.00", 20, "5.50"},
                          {"a half cent rounds away from zero", "0.05", 2, "0.03"},
                          {"a negative value", "-31.00", 3, "-10.33"},
                          {"a negative half cent", "-0.05", 2, "-0.03"},
                          {"a negative quantity", "31.00", -3, "-10.33"},
                          {"zero quantity", "10.00", 0, "0.00"},
                          {"nothing at all", "0", 0, "0.00"},
                          {"exact", "30.00", 3, "10.00"}};
    for (const Caso& c : casos) {
        Currency v;
        ASSERT_TRUE(Currency::parse(QString::fromLatin1(c.valor), v)) << c.nome;
        EXPECT_EQ(filtroestoque::CustoMedio(v, c.quantidade).toPlainString(2),
                  QString::fromLatin1(c.medio))
                << c.nome;
    }
}

TEST(CustoMedio, SharesOfATotal) {
    struct Caso {
        const char* nome;
        qint64 parte, total;
        double percentual;
    };
    // The percentage is itself rounded to two decimals: 1 of 3 must give 33.33, since
    // EXPECT_DOUBLE_EQ would reject 33.3333. A total of zero gives 0, whatever the share.
    const Caso casos[] = {{"three quarters", 300, 400, 75},
                          {"a quarter", 100, 400, 25},
                          {"a third", 1, 3, 33.33},
                          {"nothing of nothing", 0, 0, 0},
                          {"something of nothing", 5, 0, 0}};
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(
                filtroestoque::Percentual(Currency::fromInt(c.parte), Currency::fromInt(c.total)),
                c.percentual)
                << c.nome;
}

// Fixture with two stores the user can see and one he cannot. The balances are 8 of A and 4 of B
// in CENTRO, 0 of C and 3 of D in NORTE. The last two numbers given to criaProduto are the sale
// price and the registered cost, so A sells at 100 and costs 12, a cost kept apart from its entry
// prices to tell the valuation modes from each other.
class EstoqueLojas : public RelatorioEstoqueTest {
protected:
    void SetUp() override {
        RelatorioEstoqueTest::SetUp();
        // A: entries of 2 at 10.00 and 1 at 11.00 in January, 5 at 20.00 in February.
        a = criaProduto(
                {QStringLiteral("100"), QStringLiteral("ARMACAO A"), {}, armacoes, 100, 12});
        mov(9, centro, a, 2, "10.00", QDateTime(QDate(2025, 1, 10), QTime(10, 0)));
        // One minute before the end of 31 January, and the next entry at midnight: a reference
        // date of 31/01/2025 must take this one and leave the other out. That gives 31.00 for 3
        // units, while the whole period gives 131.00 for 8.
        mov(9, centro, a, 1, "11.00", QDateTime(QDate(2025, 1, 31), QTime(23, 59)));
        mov(9, centro, a, 5, "20.00", QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
        // B: stock set by hand, never moved.
        b = criaProduto({QStringLiteral("200"), QStringLiteral("ARMACAO B"), {}, armacoes, 80, 30});
        // Stock without a movement shows in the current stock but can never show in the accounting
        // stock, which is added up from movements.
        criaEstoque(b, centro, 4);
        // C: in and out again.
        c = criaProduto({QStringLiteral("300"), QStringLiteral("LENTE C"), {}, lentes, 50, 20});
        mov(9, norte, c, 2, "20.00", QDateTime(QDate(2025, 1, 5), QTime(8, 0)));
        // Leaves C with a balance of zero but with a history, so it is listed only when empty
        // stock is asked for.
        mov(11, norte, c, 2, "20.00", QDateTime(QDate(2025, 1, 6), QTime(8, 0)));
        // D: a lens in the other shop.
        d = criaProduto({QStringLiteral("400"), QStringLiteral("LENTE D"), {}, lentes, 60, 25});
        mov(9, norte, d, 3, "25.00", QDateTime(QDate(2025, 1, 7), QTime(8, 0)));
        // Vale is not the user's.
        mov(9, vale, a, 9, "10.00", QDateTime(QDate(2025, 1, 7), QTime(8, 0)));
    }
    // Marks every store and group, both of which Prepara requires. Price, date and stock type stay
    // as the form sets them.
    void abre(TfrmImpEstoqueLojas& f) {
        f.show();
        marcaTodos(f.Filtro->Lojas);
        marcaTodos(f.clbGrupos);
    }
    void contabil(TfrmImpEstoqueLojas& f, const QString& preco, const QString& data) {
        // A click emits the clicked signal as a user's would, which setChecked does not. It also
        // toggles, so this helper must be called once per form.
        f.chkEstoque->click();
        f.cmbPreco->setCurrentText(preco);
        // An empty date leaves the box unticked and the whole period counts.
        if (!data.isEmpty()) {
            f.DataReferencia->chkDataReferencia->setChecked(true);
            f.DataReferencia->edtDataReferencia->setText(data);
        }
    }
    // Order of the columns in the expected strings: store, product, quantity, unit value, total.
    const QStringList colunas{QStringLiteral("nmLoja"), QStringLiteral("dsProduto"),
                              QStringLiteral("qtAtual"), QStringLiteral("Valor"),
                              QStringLiteral("vlTotal")};
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(EstoqueLojas, ValuationModes) {
    struct Caso {
        const char* nome;
        bool contabil;
        QString preco, data;
        bool zerados;
        QStringList linhas;
    };
    // At cost, A is worth 8 x 12.00 = 96.00 by its registered cost, but 3 x 10.33 = 30.99 by the
    // average of January. The total comes from the rounded average, so it is not 31.00; over the
    // whole period 131.00 / 8 = 16.375 becomes 16.38, and 8 x 16.38 = 131.04. With current stock
    // the date selects products instead: by 06/01/2025 only C had moved, as D first moves on the
    // 7th, A on the 10th and B never.
    const Caso casos[] = {
            {"current stock at cost, products never moved included",
             false,
             "CUSTO",
             {},
             false,
             {"CENTRO|ARMACAO A|8|12.00|96.00", "CENTRO|ARMACAO B|4|30.00|120.00",
              "NORTE|LENTE D|3|25.00|75.00"}},
            {"current stock at sale price",
             false,
             "VENDA",
             {},
             false,
             {"CENTRO|ARMACAO A|8|100.00|800.00", "CENTRO|ARMACAO B|4|80.00|320.00",
              "NORTE|LENTE D|3|60.00|180.00"}},
            {"current stock with the empty ones",
             false,
             "CUSTO",
             {},
             true,
             {"CENTRO|ARMACAO A|8|12.00|96.00", "CENTRO|ARMACAO B|4|30.00|120.00",
              "NORTE|LENTE C|0|20.00|0.00", "NORTE|LENTE D|3|25.00|75.00"}},
            {"current stock of the products moved up to a date",
             false,
             "CUSTO",
             "06/01/2025",
             true,
             {"NORTE|LENTE C|0|20.00|0.00"}},
            {"accounting stock at the average cost of the day's movements",
             true,
             "CUSTO",
             "31/01/2025",
             false,
             {"CENTRO|ARMACAO A|3|10.33|30.99", "NORTE|LENTE D|3|25.00|75.00"}},
            {"accounting stock of the whole period",
             true,
             "CUSTO",
             {},
             false,
             {"CENTRO|ARMACAO A|8|16.38|131.04", "NORTE|LENTE D|3|25.00|75.00"}},
            {"accounting stock at sale price prints sale prices",
             true,
             "VENDA",
             "31/01/2025",
             false,
             {"CENTRO|ARMACAO A|3|100.00|300.00", "NORTE|LENTE D|3|60.00|180.00"}},
    };
    for (const Caso& k : casos) {
        TfrmImpEstoqueLojas f;
        abre(f);
        // The accounting branch leaves zerados aside, because choosing accounting stock disables
        // the empty stock box.
        if (k.contabil)
            contabil(f, k.preco, k.data);
        else {
            f.cmbPreco->setCurrentText(k.preco);
            f.chkEstoqueZerado->setChecked(k.zerados);
            if (!k.data.isEmpty()) {
                f.DataReferencia->chkDataReferencia->setChecked(true);
                f.DataReferencia->edtDataReferencia->setText(k.data);
            }
        }
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.Relatorio, colunas), k.linhas) << k.nome;
    }
}

TEST_F(EstoqueLojas, TheSummariesAreTheSameRowsSortedByStoreGroupAndByGroup) {
    TfrmImpEstoqueLojas f;
    abre(f);
    f.cmbPreco->setCurrentText(QStringLiteral("VENDA"));
    // C has no stock, so without this box it would be missing from both summaries.
    f.chkEstoqueZerado->setChecked(true);
    ASSERT_TRUE(f.Prepara());
    const QStringList cols{QStringLiteral("nmLoja"), QStringLiteral("nmGrupo"),
                           QStringLiteral("dsProduto")};
    // Resumo goes by store and then group, ResumoGeral by group across the stores; both carry the
    // product rows themselves and not one line per group.
    EXPECT_EQ(linhas(*f.Resumo, cols),
              (QStringList{"CENTRO|ARMAÇÕES|ARMACAO A", "CENTRO|ARMAÇÕES|ARMACAO B",
                           "NORTE|LENTES|LENTE C", "NORTE|LENTES|LENTE D"}));
    EXPECT_EQ(linhas(*f.ResumoGeral, {QStringLiteral("nmGrupo"), QStringLiteral("dsProduto")}),
              (QStringList{"ARMAÇÕES|ARMACAO A", "ARMAÇÕES|ARMACAO B", "LENTES|LENTE C",
                           "LENTES|LENTE D"}));
}

TEST_F(EstoqueLojas, OnlyTheUsersPhysicalShopsAreListedWithTheirCNPJ) {
    // NORTE belongs to the user but loses its store type here, before the form is created, so the
    // list is loaded without it. Only CENTRO is left.
    exec(QStringLiteral("UPDATE tbgLoja SET idTipoLoja = 2 WHERE idLoja = :l"),
         {{QStringLiteral("l"), norte}});
    TfrmImpEstoqueLojas f;
    f.show();
    // Stops the test if the list is empty, as item(0) would then be null.
    ASSERT_EQ(f.Filtro->Lojas->clb->count(), 1);
    EXPECT_EQ(f.Filtro->Lojas->clb->item(0)->text(), QStringLiteral("CENTRO -"));
}

TEST_F(EstoqueLojas, HeadingVariables) {
    struct Caso {
        const char* nome;
        QStringList lojas;
        QString loja;
    };
    // Marking both stores gives the general wording, while a single store is shown by its text in
    // the list, which ends in the dash.
    const Caso casos[] = {{"every store", {"CENTRO", "NORTE"}, "TODAS AS LOJAS"},
                          {"one store", {"NORTE"}, "NORTE -"}};
    for (const Caso& k : casos) {
        TfrmImpEstoqueLojas f;
        f.show();
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        marcaTodos(f.clbGrupos);
        contabil(f, QStringLiteral("CUSTO"), QStringLiteral("31/01/2025"));
        ASSERT_TRUE(f.Prepara()) << k.nome;
        // The variables are compared as a list of pairs, so their order counts as well as their
        // values.
        EXPECT_EQ(f.Variaveis,
                  (QList<QPair<QString, QString>>{{"PERIODO", "DATA DE REFERÊNCIA: 31/01/2025"},
                                                  {"LOJAVISUALIZA", k.loja},
                                                  {"Preco", "PREÇO: CUSTO"},
                                                  {"Contabil", "ESTOQUE CONTÁBIL: SIM"}}))
                << k.nome;
    }
}

TEST_F(EstoqueLojas, RequiredFiltersAndTheReferenceDate) {
    struct Caso {
        const char* nome;
        bool loja, grupo;
        QString data;
        QString mensagem;
    };
    // Empty data leaves the reference date unticked, so the first two cases fail on the missing
    // selection alone. The fourth case is different: the box is ticked and the field holds only
    // separators, which must be refused and not taken as the whole period. 31/02/2025 has the
    // right shape but is no calendar day, and 01/01/2020 is valid but comes before the first
    // movement.
    const Caso casos[] = {
            {"no store", false, true, {}, "Selecione ao menos uma loja!"},
            {"no group", true, false, {}, "Selecione ao menos um grupo!"},
            {"a reference date that is not one", true, true, "31/02/2025",
             "Verifique a Data de Referência Informada!"},
            {"an empty reference date", true, true, "  /  /    ",
             "Verifique a Data de Referência Informada!"},
            {"nothing found", true, true, "01/01/2020", "Nenhum lançamento localizado!"}};
    for (const Caso& k : casos) {
        TfrmImpEstoqueLojas f;
        f.show();
        if (k.loja) marcaTodos(f.Filtro->Lojas);
        if (k.grupo) marcaTodos(f.clbGrupos);
        if (!k.data.isEmpty()) {
            f.DataReferencia->chkDataReferencia->setChecked(true);
            f.DataReferencia->edtDataReferencia->setText(k.data);
        }
        // The answer is queued before Prepara, which shows the message while it runs.
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}

TEST_F(EstoqueLojas, WithoutTheCostOperationOnlySalePricesAndNoAccountingStock) {
    // Logs in a user with no operations granted. Local->idUsuario refers to that user from here
    // on, so the link to a store inserted next has to come after the login.
    logaCom({}, QStringLiteral("SEM CUSTO"));
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
         {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), centro}});
    // The form is created only after the login and the store link, since the price list and the
    // stores depend on the user.
    TfrmImpEstoqueLojas f;
    f.show();
    ASSERT_EQ(f.cmbPreco->count(), 1);
    EXPECT_EQ(f.cmbPreco->itemText(0), QStringLiteral("VENDA"));
    EXPECT_FALSE(f.chkEstoque->isEnabled());
    marcaTodos(f.Filtro->Lojas);
    marcaTodos(f.clbGrupos);
    ASSERT_TRUE(f.Prepara());
    // Only CENTRO was linked, so D in NORTE is absent, and A is valued at 8 x 100.00.
    EXPECT_EQ(linhas(*f.Relatorio, colunas),
              (QStringList{"CENTRO|ARMACAO A|8|100.00|800.00", "CENTRO|ARMACAO B|4|80.00|320.00"}));
}

TEST_F(EstoqueLojas, AccountingStockTurnsTheEmptyStockBoxOff) {
    TfrmImpEstoqueLojas f;
    f.show();
    f.chkEstoqueZerado->setChecked(true);
    f.chkEstoque->click();
    EXPECT_FALSE(f.chkEstoqueZerado->isChecked());
    EXPECT_FALSE(f.chkEstoqueZerado->isEnabled());
    // Going back to current stock enables the box again but does not restore the tick it had
    // before.
    f.chkEstoque->click();
    EXPECT_FALSE(f.chkEstoqueZerado->isChecked());
    EXPECT_TRUE(f.chkEstoqueZerado->isEnabled());
}

TEST_F(EstoqueLojas, TheProductList) {
    TfrmImpEstoqueLojas f;
    f.show();
    TListaProdutosFiltro* p = f.Produtos;
    struct Passo {
        const char* nome;
        int filtro;
        QString texto;
        QString mensagem;
        int linhas;
    };
    // The steps run on the same list, so linhas is the number of products after each step and not
    // the number found: a repeated or unknown code leaves it at 1, and the reference brings it to
    // 2. Filter 0 searches by code and 1 by reference. The text with quotes is looked up as a
    // whole and matches no code.
    const Passo passos[] = {
            {"empty text", 0, "  ", "Informe um código para realizar a busca!", 0},
            {"by code", 0, "100", {}, 1},
            {"twice", 0, "100", "Produto já adicionado!", 1},
            {"unknown", 0, "999", "Produto não encontrado!", 1},
            {"a quote is only a value", 0, "1' OR '1'='1", "Produto não encontrado!", 1},
            {"by reference", 1, "REF 300", {}, 2}};
    for (const Passo& s : passos) {
        p->cmbFiltrarPor->setCurrentIndex(s.filtro);
        p->edtBuscaProduto->setText(s.texto);
        if (!s.mensagem.isEmpty()) dialogs->answer(mrOk, s.mensagem);
        QTest::keyClick(p->edtBuscaProduto, Qt::Key_Return);
        EXPECT_EQ(p->lsvProdutos->topLevelItemCount(), s.linhas) << s.nome;
    }
    // Ids come back in the order in which the products were added.
    EXPECT_EQ(p->Ids(), (QList<int>{a, c}));
    EXPECT_EQ(p->lsvProdutos->topLevelItem(1)->text(2), QStringLiteral("LENTE C"));

    // Both the selection and the current item are cleared, so that Delete finds no product to act
    // on and must leave the list at 2.
    p->lsvProdutos->clearSelection();
    p->lsvProdutos->setCurrentItem(nullptr);
    dialogs->answer(mrOk, QStringLiteral("Nenhum produto selecionado!"));
    QTest::keyClick(p->lsvProdutos, Qt::Key_Delete);
    EXPECT_EQ(p->lsvProdutos->topLevelItemCount(), 2);

    marcaTodos(f.Filtro->Lojas);
    marcaTodos(f.clbGrupos);
    // A non-empty product list narrows the report: B and D have stock but are not on the list, so
    // they drop out.
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(*f.Relatorio, {QStringLiteral("dsProduto")}), QStringList{"ARMACAO A"})
            << "C has no stock";

    // Making the item current also selects it, so Delete removes A and leaves C.
    p->lsvProdutos->setCurrentItem(p->lsvProdutos->topLevelItem(0));
    QTest::keyClick(p->lsvProdutos, Qt::Key_Delete);
    EXPECT_EQ(p->Ids(), QList<int>{c});
}

TEST_F(EstoqueLojas, TheReportShowsThreePagesWithTheirTotals) {
    TfrmImpEstoqueLojas f;
    abre(f);
    contabil(f, QStringLiteral("CUSTO"), QStringLiteral("31/01/2025"));
    // Cancels the preview at once, so that the button's handler returns and the report can be
    // prepared again and read.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.prepare();
    // Stops here if a page is missing, because the checks below read pages 0 and 2 by index.
    ASSERT_EQ(doc.pageCount(), 3);
    const QStringList estoque = doc.pages[0].texts();
    EXPECT_TRUE(estoque.contains(QStringLiteral("ESTOQUE DAS LOJAS")));
    EXPECT_TRUE(estoque.contains(QStringLiteral("10,33")));
    EXPECT_TRUE(estoque.contains(QStringLiteral("30,99")));
    EXPECT_TRUE(estoque.contains(QStringLiteral("VISUALIZANDO: TODAS AS LOJAS")));
    EXPECT_TRUE(estoque.contains(QStringLiteral("PREÇO: CUSTO")));
    const QStringList geral = doc.pages[2].texts();
    EXPECT_TRUE(geral.contains(QStringLiteral("RESUMO POR GERAL")));
    // The grand total adds the rounded row totals of both stores: 30.99 for A and 75.00 for D.
    EXPECT_TRUE(geral.contains(QStringLiteral("R$ 105,99")))
            << geral.join(QLatin1Char('|')).toStdString();
}
