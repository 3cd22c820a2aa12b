// Accounting stock and average cost at a reference date: the analytic and
// summary datasets, the report pages and the workbook read back cell by cell.
#include "RelatorioEstoqueTest.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Document.h"
#include "platform/ui/RadioGroup.h"
#include "stock/ufrmImpMovimentoContabill.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

// Runs the accounting stock form against one fixed set of movements and compares its datasets,
// report pages and workbook with known figures. SetUp records movements of three products in three
// stores, on both sides of the end of 2024, and the tests share that data while building their own
// forms. abre fills in the filters; a test then calls Prepara directly, or presses the preview or
// Excel button and inspects what comes out. The expected averages, totals and even row numbers
// follow from those movements, so a change in SetUp has to be carried through the expectations.
class EstoqueContabil : public RelatorioEstoqueTest {
protected:
    // Movement type 9 comes out in the datasets as ENTRADA and type 11 as SAÍDA. At 31/12/2024 the
    // balances are 15 of product 500 and 0 of 600 in CENTRO, 4 of 500 and -3 of 700 in NORTE,
    // which gives every stock type something to pick and something to leave out.
    void SetUp() override {
        RelatorioEstoqueTest::SetUp();
        cinco = criaProduto(
                {QStringLiteral("500"), QStringLiteral("PRODUTO CINCO"), {}, armacoes, 100, 1});
        zero = criaProduto(
                {QStringLiteral("600"), QStringLiteral("PRODUTO ZERO"), {}, armacoes, 100, 1});
        negativo = criaProduto(
                {QStringLiteral("700"), QStringLiteral("PRODUTO NEGATIVO"), {}, armacoes, 100, 1});
        // A product registered to allow negative stock, sent out by an NF-e of
        // a user who may issue one: the only way a shop's stock goes below zero.
        exec(QStringLiteral("UPDATE tbgProduto SET flSemContagem = 1 WHERE idProduto = :p"),
             {{QStringLiteral("p"), negativo}});
        concede({100000088});
        // Two entries of 10 (50.00 and 60.00) and an exit of 5 by the end of 2024; another entry the next day.
        mov(9, centro, cinco, 10, "5.00", QDateTime(QDate(2024, 12, 1), QTime(10, 0)));
        mov(9, centro, cinco, 10, "6.00", QDateTime(QDate(2024, 12, 15), QTime(10, 0)));
        // The exit's own price of 1.00 must not reach the report: the exit is valued at the
        // average, -5 x 5.50 = -27.50, not at -5.00. Its time, 23:59, checks that the whole
        // reference day counts.
        mov(11, centro, cinco, 5, "1.00", QDateTime(QDate(2024, 12, 31), QTime(23, 59)));
        // Midnight of the next day is the first moment past the reference date. If it were
        // counted, the average in CENTRO would be 200.00 / 30 = 6.67 instead of 5.50.
        mov(9, centro, cinco, 10, "9.00", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        mov(9, centro, zero, 2, "3.00", QDateTime(QDate(2024, 12, 3), QTime(10, 0)));
        mov(11, centro, zero, 2, "1.00", QDateTime(QDate(2024, 12, 4), QTime(10, 0)));
        mov(9, norte, cinco, 4, "7.00", QDateTime(QDate(2024, 12, 2), QTime(10, 0)));
        mov(11, norte, negativo, 3, "1.00", QDateTime(QDate(2024, 12, 5), QTime(10, 0)));
        // No expected row names this store, so a report that let it in would fail on the extra
        // rows.
        mov(9, vale, cinco, 50, "1.00", QDateTime(QDate(2024, 12, 5), QTime(10, 0)));
    }
    // Selects every group, the stock type and the report type. An empty date leaves the reference
    // date box unticked, which means the whole period. No store is chosen here, and the results
    // still cover both CENTRO and NORTE.
    void abre(TfrmImpMovimentoContabill& f, int tipoEstoque,
              int tipoRelatorio = TfrmImpMovimentoContabill::Tudo,
              const QString& data = QStringLiteral("31/12/2024")) {
        f.show();
        marcaTodos(f.clbGrupos);
        f.rgTipoEstoque->setItemIndex(tipoEstoque);
        f.rgTipoRelatorio->setItemIndex(tipoRelatorio);
        if (!data.isEmpty()) {
            // The box is ticked before the date is typed because the field is disabled and emptied
            // when the box is unticked.
            f.DataReferencia->chkDataReferencia->setChecked(true);
            f.DataReferencia->edtDataReferencia->setText(data);
        }
    }
    // Presses the Excel button and reads back the file the form tried to open. The workbook has to
    // be read before returning, since QTemporaryDir deletes the folder when it goes out of scope.
    excel::Workbook planilha(TfrmImpMovimentoContabill& f) {
        QTemporaryDir pasta;
        Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
        QString aberto;
        // Captures the path instead of starting a spreadsheet program, and returns true so that
        // the form takes the file as opened.
        excel::setFileOpener([&aberto](const QString& p) {
            aberto = p;
            return true;
        });
        f.btnExcelClick();
        // The opener holds a reference to the local variable aberto, so it must be removed before
        // this method ends.
        excel::setFileOpener({});
        EXPECT_FALSE(aberto.isEmpty());
        return aberto.isEmpty() ? excel::Workbook() : excel::readWorkbook(aberto);
    }
    // Returns the cells of one row from column 1 on: the formula where a cell has one, otherwise
    // the displayed text. That is why the expectations mix strings such as =SUM(G7:G9) with
    // formatted amounts such as R$ 5,50.
    static QStringList linha(const excel::Worksheet& p, int row, int colunas) {
        QStringList out;
        for (int c = 1; c <= colunas; ++c)
            out << (p.formula(row, c).isEmpty() ? p.text(row, c) : p.formula(row, c));
        return out;
    }
    int cinco = 0, zero = 0, negativo = 0;
};

TEST_F(EstoqueContabil, TheStockTypeKeepsWholeProductsWithTheirMovements) {
    const QStringList cols{QStringLiteral("nmLoja"),
                           QStringLiteral("cdProduto"),
                           QStringLiteral("TipoMovimento"),
                           QStringLiteral("QtdMovimento"),
                           QStringLiteral("QtdMovimentoAcumulado"),
                           QStringLiteral("vlSubTotal"),
                           QStringLiteral("qtAtual"),
                           QStringLiteral("vlCustoMedio"),
                           QStringLiteral("vlTotal"),
                           QStringLiteral("qtTotal")};
    // The running quantity goes 10, 20, 15, while qtAtual and the average repeat the final figures
    // on each row. The last row alone carries the purchase totals: 50.00 + 60.00 = 110.00 for 20
    // units, hence 110.00 / 20 = 5.50.
    const QStringList c5{"CENTRO|500|ENTRADA|10|10|50.00|15|5.50|0.00|0",
                         "CENTRO|500|ENTRADA|10|20|60.00|15|5.50|0.00|0",
                         "CENTRO|500|SAÍDA|-5|15|-27.50|15|5.50|110.00|20"};
    // With a final balance of zero the average is shown as 0.00, yet the exit is still valued at
    // the entry cost, -2 x 3.00 = -6.00, and the last row keeps the purchase totals of 6.00 for 2
    // units.
    const QStringList c0{"CENTRO|600|ENTRADA|2|2|6.00|0|0.00|0.00|0",
                         "CENTRO|600|SAÍDA|-2|0|-6.00|0|0.00|6.00|2"};
    const QStringList n5{"NORTE|500|ENTRADA|4|4|28.00|4|7.00|28.00|4"};
    // Without an entry there is no cost to value the exit at, so the subtotal is 0.00 and not
    // -3.00.
    const QStringList nn{"NORTE|700|SAÍDA|-3|-3|0.00|-3|0.00|0.00|0"};
    struct Caso {
        const char* nome;
        int tipo;
        QStringList linhas;
    };
    // The stock type looks at the balance of a product in a store at the reference date, not at
    // single movements. Product 600 stood at 2 after its entry but ends at 0, so Positivos drops
    // both of its rows; product 500 keeps its exit row because it ends at 15.
    const Caso casos[] = {
            {"positive: exits do not change the average", TfrmImpMovimentoContabill::Positivos,
             c5 + n5},
            {"zero and positive", TfrmImpMovimentoContabill::ZeradoPositivo, c5 + c0 + n5},
            {"zero: no average", TfrmImpMovimentoContabill::Zerado, c0},
            {"negative: exits only, no division by a zero entry",
             TfrmImpMovimentoContabill::Negativos, nn},
            {"everything", TfrmImpMovimentoContabill::TodosEstoques, c5 + c0 + n5 + nn},
    };
    for (const Caso& k : casos) {
        TfrmImpMovimentoContabill f;
        abre(f, k.tipo);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.dsAnalitico, cols), k.linhas) << k.nome;
    }
}

TEST_F(EstoqueContabil, TheSummaryPerStoreAndProductWithStoreTotals) {
    TfrmImpMovimentoContabill f;
    abre(f, TfrmImpMovimentoContabill::TodosEstoques);
    ASSERT_TRUE(f.Prepara());
    // vlTotal and the last two columns are store figures repeated on each product row. In CENTRO
    // the general average is (110.00 + 6.00) / (20 + 2) = 5.27, and 5.27 x 15 units = 79.05. In
    // NORTE it is 28.00 / 4 = 7.00, multiplied by a balance of 4 - 3 = 1, giving 7.00.
    EXPECT_EQ(linhas(*f.dsResumoItem,
                     {QStringLiteral("nmLoja"), QStringLiteral("cdProduto"),
                      QStringLiteral("qtAtual"), QStringLiteral("vlCustoMedio"),
                      QStringLiteral("vlSubTotal"), QStringLiteral("vlTotal"),
                      QStringLiteral("vlCutoMedioTotal"), QStringLiteral("vlTotalGeral")}),
              (QStringList{"CENTRO|500|15|5.50|82.50|82.50|5.27|79.05",
                           "CENTRO|600|0|0.00|0.00|82.50|5.27|79.05",
                           "NORTE|500|4|7.00|28.00|28.00|7.00|7.00",
                           "NORTE|700|-3|0.00|0.00|28.00|7.00|7.00"}));
}

TEST_F(EstoqueContabil, WithoutAReferenceDateEveryMovementCounts) {
    TfrmImpMovimentoContabill f;
    abre(f, TfrmImpMovimentoContabill::Positivos, TfrmImpMovimentoContabill::Tudo, {});
    ASSERT_TRUE(f.Prepara());
    // 30 entered for 200.00: 6.67; the exit of 5 leaves 25.
    EXPECT_EQ(linhas(*f.dsResumoItem, {QStringLiteral("nmLoja"), QStringLiteral("qtAtual"),
                                       QStringLiteral("vlCustoMedio")}),
              (QStringList{"CENTRO|25|6.67", "NORTE|4|7.00"}));
}

TEST_F(EstoqueContabil, MessagesStopTheRun) {
    struct Caso {
        const char* nome;
        bool grupo;
        QString data, mensagem;
    };
    // Each case has one thing wrong: the first has a valid date but no group, the second a day
    // that does not exist, the third a valid date before the first movement.
    const Caso casos[] = {
            {"no group", false, "31/12/2024", "Selecione ao menos um grupo!"},
            {"a reference date that is not one", true, "32/12/2024",
             "Verifique a Data de Referência Informada!"},
            {"nothing at the date", true, "01/01/2020", "Nenhum Estoque localizado!"}};
    for (const Caso& k : casos) {
        TfrmImpMovimentoContabill f;
        f.show();
        if (k.grupo) marcaTodos(f.clbGrupos);
        f.DataReferencia->chkDataReferencia->setChecked(true);
        f.DataReferencia->edtDataReferencia->setText(k.data);
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
    TfrmImpMovimentoContabill f;
    f.show();
    f.DataReferencia->chkDataReferencia->setChecked(true);
    f.DataReferencia->edtDataReferencia->setText(QStringLiteral("31/12/2024"));
    f.DataReferencia->chkDataReferencia->setChecked(false);
    EXPECT_FALSE(f.DataReferencia->edtDataReferencia->isEnabled());
    // Looks for digits rather than an empty string, so separators left in the field do not matter.
    EXPECT_FALSE(f.DataReferencia->edtDataReferencia->text().contains(
            QRegularExpression(QStringLiteral("\\d"))))
            << "unticking empties the date";
}

TEST_F(EstoqueContabil, TheReportPagesFollowTheReportType) {
    struct Caso {
        const char* nome;
        int tipo;
        QStringList titulos;
        bool resumo;
    };
    const Caso casos[] = {
            {"everything",
             TfrmImpMovimentoContabill::Tudo,
             {"ESTOQUE DAS LOJAS - CONTÁBIL - ANALÍTICO",
              "ESTOQUE DAS LOJAS - CONTÁBIL - RESUMO LOJA/PRODUTO"},
             true},
            {"analytic only, no summary built",
             TfrmImpMovimentoContabill::Analitico,
             {"ESTOQUE DAS LOJAS - CONTÁBIL - ANALÍTICO"},
             false},
            {"summary only",
             TfrmImpMovimentoContabill::Resumo,
             {"ESTOQUE DAS LOJAS - CONTÁBIL - RESUMO LOJA/PRODUTO"},
             true},
    };
    for (const Caso& k : casos) {
        TfrmImpMovimentoContabill f;
        abre(f, TfrmImpMovimentoContabill::Positivos, k.tipo);
        // Closes the preview as soon as it opens; btnVisualizarClick would otherwise wait for a
        // user.
        dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                         [](QDialog&) { return mrCancel; });
        f.btnVisualizarClick();
        // The summary dataset stays null when only the analytic report is asked for, so code that
        // uses it has to check the report type or the pointer first.
        EXPECT_EQ(f.dsResumoItem != nullptr, k.resumo) << k.nome;
        const report::Document& doc = f.frxReport.prepare();
        QStringList titulos;
        // Collects each title once, in order of first appearance, so a report that runs over
        // several pages still counts as one.
        for (const report::Page& p : doc.pages)
            if (const report::Item* t = p.find(QStringLiteral("titulo"));
                t && !titulos.contains(t->text))
                titulos << t->text;
        EXPECT_EQ(titulos, k.titulos) << k.nome;
        const QStringList textos = doc.pages[0].texts();
        EXPECT_TRUE(textos.contains(QStringLiteral("Tipo Estoque:Positivos"))) << k.nome;
        EXPECT_TRUE(textos.contains(QStringLiteral("DATA DE REFERÊNCIA: 31/12/2024"))) << k.nome;
    }
}

// Rows 1 to 3 hold the headings and the first store block starts at row 5. On the analytic sheet
// CENTRO takes rows 5 to 10 (store, column titles, three movements, totals), row 11 is blank and
// NORTE starts at row 12.
TEST_F(EstoqueContabil, TheWorkbookRowsAsTheBlocksNumberThem) {
    TfrmImpMovimentoContabill f;
    abre(f, TfrmImpMovimentoContabill::Positivos);
    const excel::Workbook wb = planilha(f);
    ASSERT_EQ(wb.sheetCount(), 2);
    // The summary is the first sheet, although its pages come second in the printed report.
    const excel::Worksheet& resumo = wb.sheet(0);
    const excel::Worksheet& analitico = wb.sheet(1);

    EXPECT_EQ(analitico.value(1, 1).toString(), QStringLiteral("ESTOQUE CONTABIL - ANALITICO"));
    EXPECT_EQ(analitico.value(2, 1).toString(), QStringLiteral("DATA DE REFERÊNCIA: 31/12/2024"));
    EXPECT_EQ(analitico.value(3, 1).toString(), QStringLiteral("Lojas: TODAS AS LOJAS"));
    EXPECT_EQ(analitico.value(5, 1).toString(), QStringLiteral("CENTRO - "));
    EXPECT_TRUE(analitico.merges().contains(excel::Range{5, 1, 5, 11}))
            << "the store row spans the sheet's 11 columns";
    EXPECT_EQ(linha(analitico, 6, 11),
              (QStringList{"Tipo", "Cód. ", "Ref.", "Produto", "dt. Movimento", "Qtd.", "Sub Total",
                           "Qtd. Acumulada", "Qtd. Acumulada Compra", "Vl. Acumulado Compra(R$)",
                           "Vl. Custo"}));
    EXPECT_EQ(linha(analitico, 9, 11),
              (QStringList{"SAÍDA", "500", "REF 500", "PRODUTO CINCO", "31/12/2024", "-5",
                           "R$ -27,50", "15", "20", "R$ 110,00", "R$ 5,50"}));
    EXPECT_EQ(linha(analitico, 10, 11),
              (QStringList{"TOTAIS", " ", " ", " ", " ", " ", "=SUM(G7:G9)", " ", " ", " ", " "}));
    EXPECT_TRUE(analitico.value(11, 1).isNull());
    EXPECT_EQ(analitico.value(12, 1).toString(), QStringLiteral("NORTE - "));
    // A block with one movement still gets a range, from row 14 to itself.
    EXPECT_EQ(analitico.formula(15, 7), QStringLiteral("=SUM(G14:G14)"));

    EXPECT_EQ(resumo.value(1, 1).toString(),
              QStringLiteral("ESTOQUE CONTABIL - RESUMO LOJA/PRODUTO"));
    EXPECT_TRUE(resumo.merges().contains(excel::Range{5, 1, 5, 6}));
    EXPECT_EQ(linha(resumo, 6, 6),
              (QStringList{"Cód. ", "Ref.", "Produto", "Qtd.", "Custo Medio", "Sub Total"}));
    EXPECT_EQ(linha(resumo, 7, 6),
              (QStringList{"500", "REF 500", "PRODUTO CINCO", "15", "R$ 5,50", "R$ 82,50"}));
    EXPECT_EQ(linha(resumo, 8, 6), (QStringList{"TOTAIS", " ", " ", " ", " ", " "}));
    // The range runs one row past the products and takes in the TOTAIS row. Its column D holds a
    // blank text, which SUM ignores, so the result is still 15.
    EXPECT_EQ(linha(resumo, 9, 6), (QStringList{"Qtd. Total", "=SUM(D7:D8)", "Total Geral Produto",
                                                "R$ 82,50", " ", " "}));
    // Only product 500 is in this selection, so the general average equals its own, 110.00 / 20 =
    // 5.50, and 5.50 x 15 = 82.50.
    EXPECT_EQ(linha(resumo, 10, 6),
              (QStringList{" ", " ", "Custo Médio Geral", "R$ 5,50", " ", " "}));
    EXPECT_EQ(linha(resumo, 11, 6),
              (QStringList{" ", " ", "Sub Total Médio", "R$ 82,50", " ", " "}));
    EXPECT_EQ(resumo.value(13, 1).toString(), QStringLiteral("NORTE - "));
    EXPECT_EQ(linha(resumo, 17, 4),
              (QStringList{"Qtd. Total", "=SUM(D15:D16)", "Total Geral Produto", "R$ 28,00"}));
    // SUM skips text cells, so a quantity written as a string would make the total 0.
    EXPECT_TRUE(resumo.value(7, 4).typeId() != QMetaType::QString)
            << "a quantity the formula can add up";
}

// The second product pushes the rest of the block down one row: TOTAIS moves from row 8 to 9, the
// sum becomes D7:D9 and NORTE starts at row 14 instead of 13.
TEST_F(EstoqueContabil, ASummaryBlockOfTwoProducts) {
    TfrmImpMovimentoContabill f;
    abre(f, TfrmImpMovimentoContabill::ZeradoPositivo, TfrmImpMovimentoContabill::Resumo);
    const excel::Workbook wb = planilha(f);
    ASSERT_EQ(wb.sheetCount(), 1);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.value(1, 1).toString(), QStringLiteral("ESTOQUE CONTABIL - RESUMO LOJA/PRODUTO"));
    EXPECT_EQ(p.value(7, 1).toString(), QStringLiteral("500"));
    EXPECT_EQ(p.value(8, 1).toString(), QStringLiteral("600"));
    EXPECT_EQ(p.value(9, 1).toString(), QStringLiteral("TOTAIS"));
    EXPECT_EQ(linha(p, 10, 4),
              (QStringList{"Qtd. Total", "=SUM(D7:D9)", "Total Geral Produto", "R$ 82,50"}));
    // The zero stock product adds its purchases to the general average, (110.00 + 6.00) / 22 =
    // 5.27, but no units to the balance: 5.27 x 15 = 79.05.
    EXPECT_EQ(linha(p, 11, 4), (QStringList{" ", " ", "Custo Médio Geral", "R$ 5,27"}));
    EXPECT_EQ(linha(p, 12, 4), (QStringList{" ", " ", "Sub Total Médio", "R$ 79,05"}));
    EXPECT_EQ(p.value(14, 1).toString(), QStringLiteral("NORTE - "));
    EXPECT_EQ(linha(p, 18, 4),
              (QStringList{"Qtd. Total", "=SUM(D16:D17)", "Total Geral Produto", "R$ 28,00"}));

    TfrmImpMovimentoContabill g;
    abre(g, TfrmImpMovimentoContabill::Positivos, TfrmImpMovimentoContabill::Analitico, {});
    const excel::Workbook so = planilha(g);
    ASSERT_EQ(so.sheetCount(), 1);
    EXPECT_EQ(so.sheet(0).value(1, 1).toString(), QStringLiteral("ESTOQUE CONTABIL - ANALITICO"));
    EXPECT_EQ(so.sheet(0).value(2, 1).toString(),
              QStringLiteral("DATA DE REFERÊNCIA: Todo o Período"));
}
