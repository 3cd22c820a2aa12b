// Delinquency summary by band: the filter dialog, the band list, the analytic
// and synthetic datasets and the workbook.
#include "InadimplenciaTest.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Document.h"
#include "platform/ui/RadioGroup.h"
#include "receivables/reports/ufrmImpInadimplencia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

class Inadimplencia : public InadimplenciaTest {
protected:
    // The base period for the tests, which they narrow or shift as needed. Its last day is also
    // the day the list treats as today: an instalment due on 25/03/2026 counts as overdue.
    TFiltroInadimplencia marco() const {
        TFiltroInadimplencia f;
        f.dtIni = QDate(2026, 3, 1);
        f.dtFim = QDate(2026, 3, 25);
        return f;
    }
    // The band list as "band|sales|total|paid|open|overdue".
    static QStringList lista(const QTreeWidget* lsv) {
        // Joins the displayed text of the first six columns, row by row, so comparisons cover
        // number format and band order too. It is static so that the modal callback in the last
        // test can use it without the fixture object.
        QStringList out;
        for (int i = 0; i < lsv->topLevelItemCount(); ++i) {
            QStringList partes;
            for (int c = 0; c < 6; ++c) partes << lsv->topLevelItem(i)->text(c);
            out << partes.join(QLatin1Char('|'));
        }
        return out;
    }
    static void marcaBandas(QTreeWidget* lsv, const QList<int>& bandas) {
        // Bands are matched by the id kept in UserRole, not by their row, since a filter can
        // remove rows and shift the rest. Bands not named are unticked, so the ticks end up
        // exactly as asked. The form must have been shown first, as that fills the list.
        for (int i = 0; i < lsv->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lsv->topLevelItem(i);
            item->setCheckState(0, bandas.contains(item->data(0, Qt::UserRole).toInt())
                                           ? Qt::Checked
                                           : Qt::Unchecked);
        }
    }
};

TEST_F(Inadimplencia, BandListPerFilter) {
    struct Caso {
        const char* nome;
        // Changes a copy of the base period, so a case states just what differs. The lambdas read
        // the fixture's ids when called, after SetUp has run.
        std::function<void(TFiltroInadimplencia&)> ajusta;
        QStringList linhas;
    };
    // The figures tie in across cases. Paid plus open makes the total: ATRASO LEVE has 100,00 +
    // 320,00 = 420,00. Its three sales are the two of the one-store case, 340,00, and the one of
    // the region case, 80,00. A new sale in the shared data would therefore change several rows.
    const Caso casos[] = {
            {"every visible sale of the period; a sale without instalments still counts; due today "
             "is overdue",
             [](TFiltroInadimplencia&) {},
             {"NÃO FATURADA|1|0,00|0,00|0,00|0,00", "EM DIA|1|70,00|0,00|70,00|0,00",
              "ATRASO LEVE|3|420,00|100,00|320,00|220,00",
              "ATRASO MODERADO|1|100,00|0,00|100,00|100,00",
              "INADIMPLENTE|1|90,00|0,00|90,00|90,00", "QUITADA|1|120,00|120,00|0,00|0,00"}},
            {"one region",
             [this](TFiltroInadimplencia& f) { f.idRegiao = sul; },
             {"EM DIA|1|70,00|0,00|70,00|0,00", "ATRASO LEVE|1|80,00|0,00|80,00|80,00",
              "INADIMPLENTE|1|90,00|0,00|90,00|90,00"}},
            {"one store",
             [this](TFiltroInadimplencia& f) { f.idLoja = loja; },
             {"NÃO FATURADA|1|0,00|0,00|0,00|0,00", "ATRASO LEVE|2|340,00|100,00|240,00|140,00",
              "ATRASO MODERADO|1|100,00|0,00|100,00|100,00", "QUITADA|1|120,00|120,00|0,00|0,00"}},
            {"one seller",
             [this](TFiltroInadimplencia& f) { f.Vendedores = {beto}; },
             {"EM DIA|1|70,00|0,00|70,00|0,00", "ATRASO LEVE|1|40,00|0,00|40,00|40,00",
              "INADIMPLENTE|1|90,00|0,00|90,00|90,00"}},
            {"only customers reported to the credit bureau",
             [](TFiltroInadimplencia& f) { f.flNegativados = true; },
             {"INADIMPLENTE|1|90,00|0,00|90,00|90,00"}},
            {"the last day of the period is included",
             [](TFiltroInadimplencia& f) { f.dtIni = f.dtFim = QDate(2026, 3, 25); },
             {"ATRASO LEVE|1|40,00|0,00|40,00|40,00"}},
            {"a start after the end gives nothing",
             [](TFiltroInadimplencia& f) { f.dtIni = QDate(2026, 3, 26); },
             {}},
    };
    for (const Caso& c : casos) {
        TfrmInadimplencia f;
        // The filter goes in before show(), because showing the form is what loads the list.
        f.Filtro = marco();
        c.ajusta(f.Filtro);
        f.show();
        EXPECT_EQ(lista(f.LSV), c.linhas) << c.nome;
    }
}

TEST_F(Inadimplencia, AnalyticListsTheOverdueInstalmentsOfTheTickedBandsWhateverSellerOrAddress) {
    TfrmInadimplencia f;
    f.Filtro = marco();
    f.show();
    // The order of the ids has no effect on the result: the rows come out with ATRASO LEVE first
    // within each store.
    marcaBandas(f.LSV, {4, 2});
    // Prepara has to succeed before qryRelatorio is read, hence the ASSERT.
    ASSERT_TRUE(f.Prepara());
    report::QueryDataSource ds(f.qryRelatorio);
    // s4 has neither seller nor customer address: it is listed all the same.
    EXPECT_EQ(linhas(ds, {QStringLiteral("nmLoja"), QStringLiteral("nmStatusAdimplencia"),
                          QStringLiteral("nmPessoa"), QStringLiteral("Vendedor"),
                          QStringLiteral("nmBairro"), QStringLiteral("dtVencimento"),
                          QStringLiteral("vlFatura")}),
              (QStringList{"LOJA RECEBER|ATRASO LEVE|CARLA|ana - ANA|CENTRO|10/02/2026|100.00",
                           "LOJA RECEBER|ATRASO LEVE|CARLA|beto - BETO|CENTRO|25/03/2026|40.00",
                           "LOJA SUL|ATRASO LEVE|FABIO|||20/03/2026|80.00",
                           "LOJA SUL|INADIMPLENTE|EDUARDA|beto - BETO|CENTRO|01/01/2026|30.00",
                           "LOJA SUL|INADIMPLENTE|EDUARDA|beto - BETO|CENTRO|01/02/2026|30.00",
                           "LOJA SUL|INADIMPLENTE|EDUARDA|beto - BETO|CENTRO|01/03/2026|30.00"}));
    // Checks the phone and type columns on the first row alone, which belongs to CARLA.
    EXPECT_EQ(linhas(ds, {QStringLiteral("cdTelefoneC1"), QStringLiteral("cdTelefoneFixo"),
                          QStringLiteral("tipo")})
                      .first(),
              QStringLiteral("(61) 99999-8888|(61) 3333-4444|VENDA"));

    // The report prints every overdue instalment with the sale's total.
    f.frxAnalitico.setDataset(QStringLiteral("Analitico"), f.qryRelatorio);
    // The layout is loaded once the dataset has been attached under the name Analitico, and
    // prepare() then builds the pages from both.
    TFiltroRelatorio::Carrega(f.frxAnalitico, QStringLiteral("InadimplenciaAnalitico.fr3"), {});
    const report::Document& doc = f.frxAnalitico.prepare();
    // Totals appear once per sale, not per instalment: the six rows give four texts, and the last,
    // 90,00, is 3 × 30,00 for EDUARDA.
    QStringList totais;
    for (const report::Page& p : doc.pages)
        for (const report::Item* i : p.findAll(QStringLiteral("totalVenda"))) totais << i->text;
    EXPECT_EQ(totais, (QStringList{"TOTAL 100,00", "TOTAL 40,00", "TOTAL 80,00", "TOTAL 90,00"}));
    // Both checks are ASSERTs because the next line uses the first page and the item found on it;
    // going on without them would dereference nothing.
    ASSERT_FALSE(doc.pages.empty());
    ASSERT_TRUE(doc.pages.front().find(QStringLiteral("dtVencimento")));
    EXPECT_EQ(doc.pages.front().find(QStringLiteral("dtVencimento"))->text,
              QStringLiteral("10/02/2026"));
}

TEST_F(Inadimplencia, AnalyticWithoutATickedBandAsksForOne) {
    TfrmInadimplencia f;
    f.Filtro = marco();
    f.show();
    // No band is marked after show(), so this also pins that the list opens with nothing ticked.
    dialogs->answer(mrOk, QStringLiteral("Escolha ao menos um status!"));
    f.btnVisualiazarClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Escolha ao menos um status!")));
}

TEST_F(Inadimplencia, SyntheticCountsSalesPerBandIgnoringTheTicksWithTheBandColour) {
    struct Caso {
        const char* nome;
        bool negativados;
        QStringList linhas;
    };
    // The counts are the sales column of the band list under the same filter, so the two tests
    // have to change together.
    const Caso casos[] = {
            {"all customers",
             false,
             {"NÃO FATURADA|1|#c0c0c0", "EM DIA|1|#008000", "ATRASO LEVE|3|#ffff00",
              "ATRASO MODERADO|1|#ff8000", "INADIMPLENTE|1|#ff0000", "QUITADA|1|#0000ff"}},
            {"only the reported ones", true, {"INADIMPLENTE|1|#ff0000"}},
    };
    for (const Caso& c : casos) {
        TfrmInadimplencia f;
        f.Filtro = marco();
        f.Filtro.flNegativados = c.negativados;
        f.show();
        // Switches the form to the summary. No band is ticked here, yet Prepara must return true,
        // unlike the detailed report, which asks for one.
        f.rgTIpo->setItemIndex(TfrmInadimplencia::Resumo);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        // The chart paints each band in what its stored colour names.
        EXPECT_EQ(linhas(*f.Sintetico, {QStringLiteral("nmStatusAdimplencia"),
                                        QStringLiteral("qtVendas"), QStringLiteral("Cor")}),
                  c.linhas)
                << c.nome;
    }
}

TEST_F(Inadimplencia, SyntheticReportTotalsAndChartsTheBands) {
    TfrmInadimplencia f;
    f.Filtro = marco();
    f.show();
    f.rgTIpo->setItemIndex(TfrmInadimplencia::Resumo);
    // Stands in for the user closing the preview; the button handler would otherwise wait on it.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrOk; });
    f.btnVisualiazarClick();
    // The preview is already dismissed, so the report is prepared again to get pages to inspect.
    const report::Document& doc = f.frxSintetico.prepare();
    ASSERT_FALSE(doc.pages.empty());
    ASSERT_TRUE(doc.pages.front().find(QStringLiteral("totais")));
    // The sum of the sales in all bands: 1 + 1 + 3 + 1 + 1 + 1 = 8.
    EXPECT_EQ(doc.pages.front().find(QStringLiteral("totais"))->text, QStringLiteral("8"));
    EXPECT_TRUE(doc.pages.front().find(QStringLiteral("grafico")));
}

TEST_F(Inadimplencia, WorkbookHoldsTheAnalyticColumns) {
    TfrmInadimplencia f;
    f.Filtro = marco();
    // Region and band together leave EDUARDA's three instalments of 30,00, a set small enough to
    // check by row number.
    f.Filtro.idRegiao = sul;
    f.show();
    marcaBandas(f.LSV, {2});
    QTemporaryDir pasta;
    // The workbook is written to a folder that lives until the test ends, so it can still be read
    // back after the export.
    Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
    QString aberto;
    // Replaces the step that would open the file in a spreadsheet program: it notes the path and
    // reports success.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.btnExcelClick();
    // Reset before the ASSERT, which could leave the test early. The opener holds a reference to
    // the local aberto and must not stay installed beyond it.
    excel::setFileOpener({});
    ASSERT_FALSE(aberto.isEmpty());
    const excel::Workbook wb = excel::readWorkbook(aberto);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.paperSize(), 9);
    const QStringList titulos{"Loja",        "Status Adimplência",
                              "Cód. Venda",  "dt. Venda",
                              "Cliente",     "Tipo",
                              "CPF/CNPJ",    "Contato 1",
                              "Contato 2",   "Endereço",
                              "Nº Endereço", "Bairro",
                              "Cidade",      "Estado",
                              "Referência",  "Vencimento",
                              "Valor"};
    // Worksheet columns count from 1 and the list from 0, hence c + 1. The headings stand in row 3
    // and the data starts in row 4.
    for (int c = 0; c < titulos.size(); ++c) EXPECT_EQ(p.text(3, c + 1), titulos[c]);
    EXPECT_EQ(p.text(4, 1), QStringLiteral("LOJA SUL"));
    EXPECT_EQ(p.text(4, 6), QStringLiteral("VENDA"));
    EXPECT_EQ(p.text(4, 13), QStringLiteral("FORMOSA"));
    EXPECT_EQ(p.value(6, 17).toDouble(), 30.0);
    // Three instalments fill rows 4 to 6, so a last row of 6 rules out extra rows and a footer
    // below them.
    EXPECT_EQ(p.lastRow(), 6);
}

TEST_F(Inadimplencia, DialogChecksTheDatesAndHandsTheFiltersOver) {
    TfrmImpInadimplencia d;
    d.show();
    // The dialog opens with a period from the first day of the month to the 25th, the same one
    // marco() uses.
    EXPECT_EQ(d.edtInicio->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(d.edtFinal->text(), QStringLiteral("25/03/2026"));
    // The user's regions and stores only; the sellers of his stores, all ticked.
    EXPECT_EQ(d.cbbRegiao->count(), 3);
    EXPECT_EQ(d.cmbLoja->count(), 3);
    EXPECT_EQ(d.clbVendedor->count(), 2);

    // A well-formed date that doesn't exist, so a check of the pattern alone would let it pass.
    d.edtInicio->setText(QStringLiteral("31/02/2026"));
    dialogs->answer(mrOk, QStringLiteral("Verifique a Data Inicial Informada!"));
    d.btnGerarResumoClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Verifique a Data Inicial Informada!")));

    // A valid date is put back first, or the second run would stop at the same message.
    d.edtInicio->setText(QStringLiteral("01/03/2026"));
    d.cbbRegiao->setCurrentIndex(d.cbbRegiao->findText(QStringLiteral("SUL")));
    ASSERT_EQ(d.clbVendedor->count(), 1) << "the region narrows the sellers";
    // A click, unlike setChecked, also emits clicked(). It unticks the remaining seller, as the
    // empty Vendedores below confirms.
    d.chkVendedor->click();
    // Region SUL alone would show three bands; the single one expected at the end comes from this
    // box, which limits the list to reported customers.
    d.CheckBox1->setChecked(true);
    QStringList bandas;
    // Takes the place of the modal run: showing the form loads its list, the rows are copied out
    // while it exists, and mrCancel ends it. The cast holds because the callback is registered
    // under that form's name.
    dialogs->onModal(QStringLiteral("frmInadimplencia"), [&bandas](QDialog& dlg) {
        dlg.show();
        bandas = lista(static_cast<TfrmInadimplencia&>(dlg).LSV);
        return mrCancel;
    });
    d.btnGerarResumoClick();
    // UltimoFiltro keeps the filter of the last run, so what was handed over can be checked after
    // the list form has closed.
    EXPECT_EQ(d.UltimoFiltro.idRegiao, sul);
    EXPECT_TRUE(d.UltimoFiltro.Vendedores.isEmpty()) << "no seller ticked is no seller filter";
    EXPECT_EQ(bandas, QStringList{"INADIMPLENTE|1|90,00|0,00|90,00|90,00"});
}
