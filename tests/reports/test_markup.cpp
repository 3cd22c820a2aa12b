// The mark-up of the products sold in a period.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "reports/MarkUp.h"
#include "reports/ufrmImpMakeUp.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Both functions get the same value and the same divisor, so a row shows where they part: 340 over
// 50 x 3 = 150 is 2.2666..., cut to 2.26 and rounded to 2.27. The divisor is cost times quantity.
// With a cost of 0 the result has to be the value itself, 90 giving 90.00, instead of a division
// by zero.
TEST(MarkUp, LinesAreCutSummariesRounded) {
    struct Caso {
        const char* nome;
        // Amounts are written as text and parsed, so 111.9 does not pass through a binary double
        // on its way to Currency.
        const char *valor, *custo;
        qint64 quantidade;
        const char *cortado, *arredondado;
    };
    const Caso casos[] = {
            {"two at 150.00 less 30.00 over a cost of 50.00", "270", "50", 2, "2.70", "2.70"},
            {"table price of the same line", "360", "50", 2, "3.60", "3.60"},
            {"300 over 270 is cut to 1.11", "300", "90", 3, "1.11", "1.11"},
            {"a ratio of 1.119", "111.9", "100", 1, "1.11", "1.12"},
            {"no cost: the value itself", "90", "0", 1, "90.00", "90.00"},
            {"340 over 150", "340", "50", 3, "2.26", "2.27"},
    };
    for (const Caso& k : casos) {
        Currency valor, custo;
        Currency::parse(QString::fromLatin1(k.valor), valor);
        Currency::parse(QString::fromLatin1(k.custo), custo);
        const Currency divisor = markup::Divisor(custo, k.quantidade);
        EXPECT_EQ(markup::Cortado(valor, divisor).toPlainString(2), QString::fromLatin1(k.cortado))
                << k.nome;
        EXPECT_EQ(markup::Arredondado(valor, divisor).toPlainString(2),
                  QString::fromLatin1(k.arredondado))
                << k.nome;
    }
}

class MarkUpTest : public RelatoriosTest {
protected:
    // The base class goes first because the updates need the product rows in place: an UPDATE that
    // matches no row changes nothing and raises no error.
    void SetUp() override {
        RelatoriosTest::SetUp();
        exec(u"UPDATE tbgProduto SET vlCustoMarkUp = 50 WHERE idProduto = :p"_s,
             {{u"p"_s, armacao}});
        exec(u"UPDATE tbgProduto SET vlCustoMarkUp = 0 WHERE idProduto = :p"_s, {{u"p"_s, lente}});
    }
    void julho(TfrmImpMakeUp& f) {
        f.edtInicio->setText(u"01/07/2025"_s);
        f.edtFinal->setText(u"31/07/2025"_s);
    }
};

TEST_F(MarkUpTest, EveryLineOfTheVisibleStoresWithItsRatios) {
    struct Caso {
        const char* nome;
        QStringList lojas, unidades;
        QStringList linhas;
    };
    // 1.80 is the 90.00 charged over the cost of 50.00, and 2.00 is the table price of 100.00 over
    // the same cost. In v5002 the cost is 0.00, so its 400.00 and 200.00 are plain amounts, not
    // ratios.
    const QString v5001 = u"CENTRO|5001|ARM1 - ARMACAO UM|90.00|50.00|1.80|2.00|90.00"_s;
    const QString v5002 = u"CENTRO|5002|LEN1 - LENTE UM|400.00|0.00|400.00|200.00|400.00"_s;
    const QString v5003 = u"NORTE|5003|ARM1 - ARMACAO UM|100.00|50.00|2.00|2.00|100.00"_s;
    const QString v5006 = u"NORTE|5006|ARM1 - ARMACAO UM|150.00|50.00|3.00|2.00|150.00"_s;
    const Caso casos[] = {
            {"every status, the unlisted store left out", {}, {}, {v5001, v5002, v5003, v5006}},
            {"a store", {u"NORTE"_s}, {}, {v5003, v5006}},
            {"the generic unit", {}, {u"- UNIDADE NÃO INFORMADA -"_s}, {v5001, v5006}},
    };
    for (const Caso& k : casos) {
        // A new form for each case keeps the marks of one filter out of the next.
        TfrmImpMakeUp f;
        f.show();
        julho(f);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(
                linhas(*f.Vendas, {u"nmLoja"_s, u"cdVenda"_s, u"nmProduto"_s, u"vlVendaReal"_s,
                                   u"vlCustoReal"_s, u"mpVenda"_s, u"mpTabela"_s, u"TotalVenda"_s}),
                k.linhas)
                << k.nome;
    }
}

TEST_F(MarkUpTest, SummariesAndTheModes) {
    TfrmImpMakeUp f;
    f.show();
    EXPECT_EQ(f.edtInicio->text(), u"01/07/2025"_s);
    EXPECT_EQ(f.edtFinal->text(), u"31/07/2025"_s);
    ASSERT_TRUE(f.Prepara());
    // The ratio comes from the totals, not from an average of the lines: CENTRO sold 90.00 +
    // 400.00 at a cost of 50.00 + 0.00, and 490 / 50 = 9.80.
    EXPECT_EQ(linhas(*f.Lojas, {u"nmLoja"_s, u"TotalVenda"_s, u"TotalCusto"_s, u"mpTotal"_s}),
              (QStringList{u"CENTRO|490.00|50.00|9.80"_s, u"NORTE|250.00|100.00|2.50"_s}));
    EXPECT_EQ(linhas(*f.Produtos, {u"nmProduto"_s, u"TotalVenda"_s, u"TotalCusto"_s, u"mpTotal"_s}),
              (QStringList{u"ARM1 - ARMACAO UM|340.00|150.00|2.27"_s,
                           u"LEN1 - LENTE UM|400.00|0.00|400.00"_s}));
    // The answer is set up before the click because the preview is modal; each run below needs its
    // own.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"Competencia"_s).toText(),
              u"Período: 01/07/2025  a  31/07/2025"_s);
    ConfereExportacao(f.frxReport, u"Vendas"_s,
                      {u"CENTRO"_s, u"5001"_s, u"02/07/2025"_s, u"ARMAÇÕES"_s,
                       u"ARM1 - ARMACAO UM"_s, u"1"_s, u"50,00"_s, u"100,00"_s, u"100,00"_s,
                       u"10,00"_s, u"90,00"_s, u"50,00"_s, u"1,80"_s, u"2,00"_s});
    f.cbbTipo->setCurrentIndex(TfrmImpMakeUp::SomenteResumos);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.Vendas->rowCount(), 0) << "the lines are not read";
    EXPECT_FALSE(f.frxReport.pageVisible(0));
    EXPECT_TRUE(f.frxReport.pageVisible(1));
    f.cbbTipo->setCurrentIndex(TfrmImpMakeUp::SomenteAnalitico);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.Lojas->rowCount(), 0);
    EXPECT_FALSE(f.frxReport.pageVisible(1));
    // The form is still in the lines-only mode, so the lines are read and a count of 0 comes from
    // the period, not from the mode.
    f.edtInicio->setText(u"01/01/2020"_s);
    f.edtFinal->setText(u"31/01/2020"_s);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.Vendas->rowCount(), 0) << "an empty period still shows the report";
    // This is what the masked edit holds when no digit is typed. The final date is still valid, so
    // the message has to be about the initial one.
    f.edtInicio->setText(u"  /  /    "_s);
    dialogs->answer(mrOk, u"Verifique a Data Inicial Informada!"_s);
    EXPECT_FALSE(f.Prepara());
}
