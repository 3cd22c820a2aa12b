// Sold products of a period and their summaries.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/RadioGroup.h"
#include "reports/VendaProdutos.h"
#include "reports/ufrmImpVendaProduto.h"
#include "stock/FiltroEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Checks the sold products report from its arithmetic up to its printed and exported output. The
// plain tests feed hand-made values to the vendaprodutos functions, while the fixture tests drive
// the real form over the sales that RelatoriosTest provides. A form test sets the period, ticks
// its filters, calls Prepara and then reads the rows, the preview or the sheet. Amounts in the
// expected rows carry a decimal point, those in the exported cells a decimal comma.
TEST(VendaProdutos, DiscountShareOfTheGrossValue) {
    struct Caso {
        const char* nome;
        qint64 quantidade;
        const char *preco, *desconto;
        double esperado;
    };
    // The discount belongs to the whole line, not to each piece: 2 pieces at 50 are 100 gross, so
    // a discount of 25 is 25 %. A line priced 0 has no gross value to divide by and must give 0.
    const Caso casos[] = {{"a tenth", 1, "100", "10", 10.0},
                          {"over two pieces", 2, "50", "25", 25.0},
                          {"a line priced 0", 3, "0", "0", 0.0},
                          {"no discount", 1, "99.90", "0", 0.0}};
    for (const Caso& k : casos) {
        Currency preco, desconto;
        Currency::parse(QString::fromLatin1(k.preco), preco);
        Currency::parse(QString::fromLatin1(k.desconto), desconto);
        EXPECT_DOUBLE_EQ(vendaprodutos::PercentualDesconto(k.quantidade, preco, desconto),
                         k.esperado)
                << k.nome;
    }
}

// An item needs both a sex and an age range to count anywhere: the gender summary also drops sale
// 4 (range 0), and the range summaries also drop sale 3 (sex -1). One list feeds all three
// functions, so they must agree on who counts.
TEST(VendaProdutos, SummariesCountDistinctItemsOfCustomersWithSexAndRange) {
    using vendaprodutos::Item;
    // The values go into Item by position, so their order must follow its fields. Sex 0 ends up in
    // the female columns and 1 in the male ones.
    const auto item = [](int venda, int loja, const char* nome, int pessoa, int valor, int sexo,
                         int faixa) {
        return Item{venda, loja,  QString::fromLatin1(nome), pessoa, Currency::fromInt(valor),
                    sexo,  faixa, u"FAIXA %1"_s.arg(faixa)};
    };
    const std::vector<Item> itens{
            item(1, 10, "CENTRO", 100, 90, 0, 3),
            item(1, 10, "CENTRO", 100, 90, 0,
                 3), // the same item value of the same sale: counted once
            item(2, 10, "CENTRO", 200, 400, 1, 3),
            item(3, 10, "CENTRO", 300, 50, -1, 3), // no registered sex: left out
            item(4, 10, "CENTRO", 400, 70, 1, 0),  // outside every range: left out
            item(5, 20, "NORTE", 500, 100, 0, 2),
            item(6, 20, "NORTE", 600, 150, 1, 6), // a sixth range: in the chart only
    };
    // CENTRO has 400 from sale 2 and 90 from sale 1, so 490 over 2 sales. Counting the repeated
    // entry of sale 1 would give 580 over 3.
    EXPECT_EQ(RelatoriosTest::linhas(*vendaprodutos::ResumoGenero(itens),
                                     {u"nmLoja"_s, u"vlVendaMasculino"_s, u"qtVendaMasculino"_s,
                                      u"vlVendaFeminino"_s, u"qtVendaFeminino"_s, u"vlVendaTotal"_s,
                                      u"qtdVendaTotal"_s}),
              (QStringList{u"CENTRO|400.00|1|90.00|1|490.00|2"_s,
                           u"NORTE|150.00|1|100.00|1|250.00|2"_s}));
    // A row is one range of one store and fills the columns that start with that range's number,
    // so FAIXA 3 leaves 2vl and 2qt blank. Range 6 still gets its row, with these four cells
    // blank.
    EXPECT_EQ(RelatoriosTest::linhas(
                      *vendaprodutos::ResumoFaixa(itens),
                      {u"nmLoja"_s, u"dsFaixaEtaria"_s, u"2vl"_s, u"2qt"_s, u"3vl"_s, u"3qt"_s}),
              (QStringList{u"CENTRO|FAIXA 3|||490.00|2"_s, u"NORTE|FAIXA 2|100.00|1||"_s,
                           u"NORTE|FAIXA 6||||"_s}));
    // Here the range is a row and not a numbered column, so the 150.00 of range 6 does show.
    EXPECT_EQ(RelatoriosTest::linhas(*vendaprodutos::ResumoFaixaGrafico(itens),
                                     {u"dsFaixaEtaria"_s, u"vlVenda"_s, u"qtVendas"_s}),
              (QStringList{u"FAIXA 2|100.00|1"_s, u"FAIXA 3|490.00|2"_s, u"FAIXA 6|150.00|1"_s}));
}

class VendaProdutoTest : public RelatoriosTest {
protected:
    // Limits the period to July 2025, which keeps sale 5005 of 20 June out of the expected rows.
    void julho(TfrmImpVendaProduto& f) {
        f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
        f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
    }
    // Ticks the one seller whose text ends with the name, whatever stands before it. A failed
    // ASSERT leaves this helper alone: the calling test goes on without the tick.
    static void marcaVendedor(TfrmImpVendaProduto& f, const QString& nome) {
        const auto itens = f.Filtro->lsvVendedores->findItems(nome, Qt::MatchEndsWith);
        ASSERT_EQ(itens.size(), 1) << nome.toStdString();
        itens.first()->setCheckState(0, Qt::Checked);
    }
};

// The columns qt and vl repeat the store's totals on each of its rows, and the filters differ in
// their effect on them. Group, unit and product narrow both totals, a seller narrows the value
// alone, and sex, age range and payment form narrow neither.
TEST_F(VendaProdutoTest, ItemRowsFollowEveryFilterAndTheStoreTotals) {
    struct Caso {
        const char* nome;
        int tipo;
        QStringList grupos, vendedores, generos, faixas, unidades, formas, produtos;
        QStringList linhas;
    };
    // CENTRO sold 2 + 1 = 3 pieces for 400 + 90 = 490, NORTE 1 + 1 = 2 pieces for 100 + 150 = 250.
    // Cases whose filter leaves the totals alone reuse these rows.
    const QString l5002 = u"5002|LENTE UM|2|400.00|Vendedor não informado|3|490.00"_s;
    const QString l5001 = u"5001|ARMACAO UM|1|90.00|VENDEDOR CASA|3|490.00"_s;
    const QString l5003 = u"5003|ARMACAO UM|1|100.00|Vendedor não informado|2|250.00"_s;
    const QString l5006 = u"5006|ARMACAO UM|1|150.00|VENDEDOR CASA|2|250.00"_s;
    // An empty list leaves its filter untouched. Row order matters too: within a store, the sale
    // without a home seller comes first.
    const Caso casos[] = {
            {"every ticked store, by store and home seller",
             0,
             {},
             {},
             {},
             {},
             {},
             {},
             {},
             {l5002, l5001, l5003, l5006}},
            {"a group narrows the rows and both totals",
             0,
             {u"LENTES"_s},
             {},
             {},
             {},
             {},
             {},
             {},
             {u"5002|LENTE UM|2|400.00|Vendedor não informado|2|400.00"_s}},
            {"a home seller: the quantity total leaves the seller out, the value counts it",
             0,
             {},
             {u"VENDEDOR CASA"_s},
             {},
             {},
             {},
             {},
             {},
             {u"5001|ARMACAO UM|1|90.00|VENDEDOR CASA|3|90.00"_s,
              u"5006|ARMACAO UM|1|150.00|VENDEDOR CASA|2|150.00"_s}},
            {"the shop seller when the kind says so",
             1,
             {},
             {u"VENDEDOR LOJA"_s},
             {},
             {},
             {},
             {},
             {},
             {u"5002|LENTE UM|2|400.00|VENDEDOR LOJA|3|490.00"_s,
              u"5001|ARMACAO UM|1|90.00|VENDEDOR LOJA|3|490.00"_s}},
            {"a sex", 0, {}, {}, {u"MASCULINO"_s}, {}, {}, {}, {}, {l5002, l5006}},
            {"both sexes",
             0,
             {},
             {},
             {u"MASCULINO"_s, u"FEMININO"_s},
             {},
             {},
             {},
             {},
             {l5002, l5001, l5003, l5006}},
            {"an age range", 0, {}, {}, {}, {u"18 A 29 ANOS"_s}, {}, {}, {}, {l5003}},
            {"the generic unit",
             0,
             {},
             {},
             {},
             {},
             {u"- LOJA MATRIZ -"_s},
             {},
             {},
             {u"5001|ARMACAO UM|1|90.00|VENDEDOR CASA|1|90.00"_s,
              u"5006|ARMACAO UM|1|150.00|VENDEDOR CASA|1|150.00"_s}},
            {"a payment form", 0, {}, {}, {}, {}, {}, {u"CARTAO TESTE"_s}, {}, {l5002, l5003}},
            {"a listed product, ticked or not",
             0,
             {},
             {},
             {},
             {},
             {},
             {},
             {u"LEN1"_s},
             {u"5002|LENTE UM|2|400.00|Vendedor não informado|2|400.00"_s}},
    };
    // A new form for each case keeps the ticks of one from leaking into the next.
    for (const Caso& k : casos) {
        TfrmImpVendaProduto f;
        f.show();
        julho(f);
        f.Filtro->Lojas->chkTodos->click();
        f.rgTipoVendedor->setItemIndex(k.tipo);
        for (const QString& g : k.grupos) marca(f.clbGrupo, g);
        for (const QString& v : k.vendedores) marcaVendedor(f, v);
        for (const QString& g : k.generos) marca(f.clbGenero, g);
        for (const QString& x : k.faixas) marca(f.clbFaixaEtaria, x);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        for (const QString& p : k.formas) marca(f.clbFormaPagamento, p);
        for (const QString& p : k.produtos) {
            // Return takes the typed code into the product list. Nothing is ticked afterwards,
            // which shows that being listed is enough to filter.
            f.Produtos->edtBuscaProduto->setText(p);
            QTest::keyClick(f.Produtos->edtBuscaProduto, Qt::Key_Return);
        }
        // A failed Prepara has to end the test here, because the next check dereferences the data
        // source.
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.Relatorio, {u"cdVenda"_s, u"dsProduto"_s, u"qtProduto"_s,
                                        u"vlSubTotal"_s, u"nmVendedor"_s, u"qt"_s, u"vl"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(VendaProdutoTest, SummariesPreviewAndTheSixteenColumnSheet) {
    TfrmImpVendaProduto f;
    f.show();
    julho(f);
    marca(f.Filtro->Lojas, u"CENTRO"_s);
    marca(f.Filtro->Lojas, u"NORTE"_s);
    ASSERT_TRUE(f.Prepara());
    // Both stores were ticked by name, yet the caption is the one for all stores and not the two
    // names.
    EXPECT_EQ(f.Lojas, u"TODAS AS LOJAS"_s);
    // Row 1 is sale 5001: a discount of 10 on a gross 100 gives 10 %. With too few rows, value(1)
    // gives an empty string, so the check fails instead of reading out of range.
    EXPECT_EQ(linhas(*f.Relatorio, {u"cdVenda"_s, u"prDesconto"_s, u"qtVendas"_s}).value(1),
              u"5001|10|1"_s);
    // The answer must be in place before the click, which opens the preview as a modal dialog.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.prepare();
    EXPECT_GE(doc.pageCount(), 4);
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAVISUALIZA"_s).toText(), u"TODAS AS LOJAS"_s);
    // One cell for each of the sixteen columns, taken from sale 5002: 2 pieces at 200,00 make
    // 400,00.
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"CENTRO"_s, u"UNIDADE UM"_s, u"Vendedor não informado"_s, u"LENTES"_s,
                       u""_s, u""_s, u"5002"_s, u"LEN1"_s, u"REF LEN1"_s, u"LENTE UM"_s, u"50,00"_s,
                       u"2"_s, u"200,00"_s, u"0,00"_s, u"400,00"_s, u"0"_s});
    // The headings stand in row 3 and the four sold items in rows 4 to 7, so an empty row 8 shows
    // that nothing follows them.
    f.MontaExcel();
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.text(1, 1), QString());
    EXPECT_EQ(s.text(3, 1), u"Loja"_s);
    EXPECT_EQ(s.text(3, 9), u"Referrência"_s);
    EXPECT_EQ(s.text(3, 16), u"Desconto(%)"_s);
    EXPECT_EQ(s.text(4, 10), u"LENTE UM"_s);
    EXPECT_EQ(s.text(8, 1), QString()) << "no totals row";
}

TEST_F(VendaProdutoTest, NeedsAStoreAndMaintainsTheProductList) {
    TfrmImpVendaProduto f;
    f.show();
    dialogs->answer(mrOk, u"Selecione ao menos uma loja!"_s);
    EXPECT_FALSE(f.Prepara());
    // Without a current item the Delete key has nothing to remove and must say so.
    f.Produtos->lsvProdutos->setCurrentItem(nullptr);
    dialogs->answer(mrOk, u"Nenhum produto selecionado!"_s);
    QTest::keyClick(f.Produtos->lsvProdutos, Qt::Key_Delete);
    EXPECT_EQ(dialogs->messages.back().text, u"Nenhum produto selecionado!"_s);
    marca(f.Filtro->Lojas, u"CENTRO"_s);
    // August has no sales, so with a store ticked the refusal can only come from the empty result.
    f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 8, 1));
    f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 8, 31));
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    EXPECT_FALSE(f.Prepara());
    EXPECT_EQ(dialogs->messages.back().text, u"Nenhum lançamento localizado!"_s);
}
