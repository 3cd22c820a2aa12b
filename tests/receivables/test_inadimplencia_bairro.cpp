// Delinquency by customer district: the pivot, the report and the workbook.
#include "InadimplenciaTest.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Document.h"
#include "receivables/reports/ufrmImpInadimplenciaBairro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// Column order behind each expected pivot string, whose parts are split by "|". sa2 stands after
// sa9, so reordering this list means rewriting every expected row. In
// "FORMOSA|CENTRO|0|0|0|0|0|0|0|0|1|0" the 1 is therefore sa2, and the last 0 is sa10.
const QStringList ColunasPivo{
        QStringLiteral("nmCidade"), QStringLiteral("nmBairro"), QStringLiteral("sa1"),
        QStringLiteral("sa3"),      QStringLiteral("sa4"),      QStringLiteral("sa5"),
        QStringLiteral("sa6"),      QStringLiteral("sa7"),      QStringLiteral("sa8"),
        QStringLiteral("sa9"),      QStringLiteral("sa2"),      QStringLiteral("sa10")};

// Selects by the id held as item data, since two districts share the text JARDIM. findData returns
// -1 for an unknown id. The fatal assertion then leaves this helper only: the caller goes on with
// the combo unchanged, so a later mismatch may just follow from that failure.
void escolheNoCombo(QComboBox* cmb, int id) {
    const int i = cmb->findData(id);
    ASSERT_GE(i, 0) << cmb->objectName().toStdString() << " has no " << id;
    cmb->setCurrentIndex(i);
}
} // namespace

// Drives the delinquency-by-district form over the sales set up by the base fixture. Filters are
// set on a shown form, then the same data is checked at three outlets: the pivot query, the
// printed report and the Excel workbook. The helpers here serve the last one, by exporting to a
// temporary folder and reading the file back.
class InadimplenciaBairro : public InadimplenciaTest {
protected:
    // Exports through the form and returns the file as read back from disk. The workbook must be
    // read before returning, because pasta deletes its folder on leaving the scope.
    // PastaTemporaria keeps the old path afterwards, so a test that exports without this helper
    // sets its own folder first.
    excel::Workbook planilha(TfrmImpInadimplenciaBairro& f) {
        QTemporaryDir pasta;
        Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
        QString aberto;
        // Stands in for opening the file on the desktop: it records the path and reports success.
        excel::setFileOpener([&aberto](const QString& p) {
            aberto = p;
            return true;
        });
        f.btnExcelClick();
        // The opener holds a reference to the local aberto, so it has to be removed before this
        // function returns.
        excel::setFileOpener({});
        // A fatal assertion cannot be used in a function that returns a value. The check is
        // non-fatal, and an empty workbook is returned when no file was opened; the callers stop
        // on its sheet count.
        EXPECT_FALSE(aberto.isEmpty());
        return aberto.isEmpty() ? excel::Workbook() : excel::readWorkbook(aberto);
    }
    // Reads columns 1 to 12 of a row, preferring the formula to the shown text, so that totals are
    // compared as written rather than as computed. Blank cells stay as empty strings, which keeps
    // column c at index c - 1.
    static QStringList linha(const excel::Worksheet& p, int row) {
        QStringList out;
        for (int c = 1; c <= 12; ++c)
            out << (p.formula(row, c).isEmpty() ? p.text(row, c) : p.formula(row, c));
        return out;
    }
};

// Runs MontaQRY under different filters and compares whole rows, so a count landing in the wrong
// band fails as surely as a missing district.
TEST_F(InadimplenciaBairro, PivotCountsEveryBandPerDistrictKey) {
    // ajusta changes the filters of a form already shown with its defaults; an empty one leaves
    // them as they are.
    struct Caso {
        const char* nome;
        std::function<void(TfrmImpInadimplenciaBairro&)> ajusta;
        QStringList linhas;
    };
    // In the first case "BRASILIA|JARDIM|0|1|0|1|0|0|2|0|0|0" reads sa3 = 1, sa5 = 1 and sa8 = 2.
    // Starting the period on 1 March lowers that sa8 to 1, and choosing LOJA SUL leaves just the
    // sa3 sale of the district.
    const Caso casos[] = {
            {"a year back: every visible sale with an address; the two JARDIM of Brasília stay "
             "apart; band 2 has its column",
             [](TfrmImpInadimplenciaBairro&) {},
             {"BRASILIA|CENTRO|0|0|2|0|0|0|0|0|0|0", "BRASILIA|JARDIM|0|1|0|1|0|0|2|0|0|0",
              "BRASILIA|JARDIM|1|0|0|0|0|0|0|0|0|0", "FORMOSA|CENTRO|0|0|0|0|0|0|0|0|1|0"}},
            {"one customer city",
             [this](TfrmImpInadimplenciaBairro& f) { escolheNoCombo(f.cmbCidade, formosa); },
             {"FORMOSA|CENTRO|0|0|0|0|0|0|0|0|1|0"}},
            {"one district of a same-named pair",
             [this](TfrmImpInadimplenciaBairro& f) {
                 // The city goes first because the district list depends on it.
                 escolheNoCombo(f.cmbCidade, brasilia);
                 escolheNoCombo(f.cmbBairro, jardim2);
             },
             {"BRASILIA|JARDIM|1|0|0|0|0|0|0|0|0|0"}},
            {"one store",
             [this](TfrmImpInadimplenciaBairro& f) { escolheNoCombo(f.cmbLoja, lojaSul); },
             {"BRASILIA|JARDIM|0|1|0|0|0|0|0|0|0|0", "FORMOSA|CENTRO|0|0|0|0|0|0|0|0|1|0"}},
            {"the period",
             [](TfrmImpInadimplenciaBairro& f) { f.dtpIni->setDate(QDate(2026, 3, 1)); },
             {"BRASILIA|CENTRO|0|0|2|0|0|0|0|0|0|0", "BRASILIA|JARDIM|0|1|0|1|0|0|1|0|0|0",
              "BRASILIA|JARDIM|1|0|0|0|0|0|0|0|0|0", "FORMOSA|CENTRO|0|0|0|0|0|0|0|0|1|0"}},
            {"a period without sales",
             [](TfrmImpInadimplenciaBairro& f) { f.dtpFim->setDate(QDate(2025, 12, 31)); },
             {}},
    };
    // A new form for each case keeps the filters of one from leaking into the next.
    for (const Caso& c : casos) {
        TfrmImpInadimplenciaBairro f;
        f.show();
        EXPECT_EQ(f.dtpIni->date(), QDate(2025, 3, 25));
        c.ajusta(f);
        // The query takes its filters when it is built, so this call has to follow ajusta.
        f.MontaQRY();
        EXPECT_EQ(linhas(report::QueryDataSource(f.QRY), ColunasPivo), c.linhas) << c.nome;
    }
}

// Each list carries one entry more than its real choices, at index 0. Two stores therefore count
// 3, and the single store of the region counts 2.
TEST_F(InadimplenciaBairro, ListsCascadeFromRegionToDistrict) {
    TfrmImpInadimplenciaBairro f;
    f.show();
    EXPECT_EQ(f.cmbLoja->count(), 3) << "the user's two stores";
    escolheNoCombo(f.cbbRegiao, sul);
    EXPECT_EQ(f.cmbLoja->count(), 2);
    // LOJA SUL sold to customers of both cities.
    EXPECT_EQ(f.cmbCidade->count(), 3);
    escolheNoCombo(f.cmbCidade, formosa);
    // Fatal, because the next check reads the entry at index 1.
    ASSERT_EQ(f.cmbBairro->count(), 2);
    EXPECT_EQ(f.cmbBairro->itemText(1), QStringLiteral("CENTRO"));
}

// Checks the printed form of the pivot: one heading and one total line for each city.
TEST_F(InadimplenciaBairro, ReportTotalsEachCity) {
    TfrmImpInadimplenciaBairro f;
    f.show();
    // The preview's exports are checked as it opens (every declared column, band 2 by its name).
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrOk; });
    f.btnVisualizarClick();
    // Index 10 counts from zero and is also the place of sa2 in ColunasPivo.
    EXPECT_EQ(report::headingsOf(f.frxReport.columns(QStringLiteral("Relatorio"))).value(10),
              QStringLiteral("INADIMPLENTE"));
    const report::Document& doc = f.frxReport.document();
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& p = doc.pages.front();
    QStringList cidades, jardins, sa8;
    for (const report::Item* i : p.findAll(QStringLiteral("cidade"))) cidades << i->text;
    for (const report::Item* i : p.findAll(QStringLiteral("total_sa8"))) sa8 << i->text;
    EXPECT_EQ(cidades, (QStringList{"CIDADE: BRASILIA", "CIDADE: FORMOSA"}));
    // One total per city, in the order of the city headings: the sa8 of BRASILIA is 0 + 2 + 0 over
    // its three districts, and FORMOSA has none.
    EXPECT_EQ(sa8, (QStringList{"2", "0"}));
    EXPECT_TRUE(p.texts().contains(QStringLiteral("INADIMPLENTE")))
            << "band 2 is headed by its name";
}

// Fixes the sheet layout cell by cell. A city block takes three heading rows, one row per district
// and a total, so BRASILIA with three districts fills rows 9 to 15. Row numbers inside the
// formulas move with the number of districts.
TEST_F(InadimplenciaBairro, WorkbookBlocksPerCityWithFormulasMergesAndFormats) {
    TfrmImpInadimplenciaBairro f;
    f.show();
    const excel::Workbook wb = planilha(f);
    ASSERT_EQ(wb.sheetCount(), 1);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.name(), QStringLiteral("Inadimplência por Bairro"));
    EXPECT_EQ(p.paperSize(), 9);
    const double larguras[] = {33, 18, 9, 18, 18, 18, 18, 18, 18, 11, 11, 20};
    // Sheet columns count from 1 and the array from 0. The width is optional, so its presence is
    // asserted before it is dereferenced.
    for (int c = 1; c <= 12; ++c) {
        ASSERT_TRUE(p.columnWidth(c).has_value()) << c;
        EXPECT_NEAR(*p.columnWidth(c), larguras[c - 1], 0.01) << c;
    }

    // Heading: the stores of the filter, not the user's own shop.
    EXPECT_EQ(p.text(1, 1), QStringLiteral("Relatório de Inadimplência por Bairro"));
    EXPECT_EQ(p.effectiveStyle(1, 1).fontSize, 14.0);
    EXPECT_EQ(p.text(2, 1), QStringLiteral("LOJA: TODAS AS LOJAS"));
    EXPECT_EQ(p.text(1, 7), QStringLiteral("PERÍODO: 25/03/2025 até 25/03/2026"));
    EXPECT_EQ(p.text(2, 7), QStringLiteral("USUÁRIO: ") + Local->nmLogin.toUpper() +
                                    QStringLiteral(" - GERENTE COBRANCA"));
    EXPECT_FALSE(p.effectiveStyle(2, 7).bold.value_or(false));
    EXPECT_EQ(p.effectiveStyle(2, 7).fontName, QStringLiteral("Tahoma"));

    // First block: heading on rows 9 to 11, districts on 12 to 14, total on 15.
    EXPECT_EQ(p.text(9, 1), QStringLiteral("BRASILIA"));
    const QList<excel::Range> merges = p.merges();
    // Ranges are given as first row, first column, last row, last column. Only their presence is
    // checked; further merges would pass.
    for (const excel::Range& m :
         {excel::Range{9, 1, 9, 12}, excel::Range{10, 1, 11, 1}, excel::Range{10, 2, 11, 2},
          excel::Range{10, 3, 11, 3}, excel::Range{10, 4, 10, 9}, excel::Range{10, 10, 11, 10},
          excel::Range{10, 11, 11, 11}, excel::Range{10, 12, 11, 12}, excel::Range{19, 1, 19, 12}})
        EXPECT_TRUE(merges.contains(m))
                << m.firstRow << "," << m.firstColumn << ":" << m.lastRow << "," << m.lastColumn;
    EXPECT_EQ(linha(p, 10), (QStringList{"Bairro", "Não Efetivados", "Em dia", "Inadimplente", "",
                                         "", "", "", "", "Ativos", "Perdidos", "% Inadimplência"}));
    // mid(3, 6) takes columns D to I, the ones with a second heading line; the others are merged
    // down from row 10.
    EXPECT_EQ(linha(p, 11).mid(3, 6), (QStringList{"Verde", "Amarelo", "Vermelho", "Preto",
                                                   "Não Efetivados", "INADIMPLENTE"}));
    const excel::Style cabecalho = p.effectiveStyle(9, 1);
    EXPECT_EQ(cabecalho.fill, QColor(134, 193, 193));
    EXPECT_EQ(cabecalho.bold, true);
    EXPECT_EQ(cabecalho.hAlign, excel::HAlign::Center);
    EXPECT_EQ(cabecalho.vAlign, excel::VAlign::Center);
    EXPECT_EQ(cabecalho.border, QColor(Qt::black));
    EXPECT_EQ(p.effectiveStyle(11, 12).border, QColor(Qt::black));

    EXPECT_EQ(linha(p, 12), (QStringList{"CENTRO", "0", "2", "0", "0", "0", "0", "0", "0",
                                         "=SUM(B12:I12)", "0", "=IF(J12=0,0,SUM(D12:I12)/J12)"}));
    EXPECT_EQ(linha(p, 13), (QStringList{"JARDIM", "0", "1", "1", "0", "0", "2", "0", "0",
                                         "=SUM(B13:I13)", "0", "=IF(J13=0,0,SUM(D13:I13)/J13)"}));
    EXPECT_EQ(linha(p, 14).first(), QStringLiteral("JARDIM"));
    EXPECT_EQ(p.effectiveStyle(12, 12).numberFormat, QStringLiteral("##0%"));
    EXPECT_EQ(p.effectiveStyle(12, 1).hAlign, excel::HAlign::Left);
    EXPECT_EQ(p.effectiveStyle(12, 2).hAlign, excel::HAlign::Center);
    EXPECT_EQ(p.effectiveStyle(12, 2).fontSize, 10.0);
    EXPECT_TRUE(p.value(12, 3).typeId() != QMetaType::QString) << "counts the formulas can add";

    // Totals span the district rows alone. The rate column has no total, since rates of separate
    // districts cannot be added.
    EXPECT_EQ(linha(p, 15),
              (QStringList{"TOTAL", "=SUM(B12:B14)", "=SUM(C12:C14)", "=SUM(D12:D14)",
                           "=SUM(E12:E14)", "=SUM(F12:F14)", "=SUM(G12:G14)", "=SUM(H12:H14)",
                           "=SUM(I12:I14)", "=SUM(J12:J14)", "=SUM(K12:K14)", ""}));
    EXPECT_EQ(p.effectiveStyle(15, 1).fill, QColor(200, 200, 200));
    EXPECT_EQ(p.effectiveStyle(15, 9).fill, QColor(200, 200, 200));
    EXPECT_FALSE(p.effectiveStyle(15, 10).fill.has_value());
    EXPECT_EQ(p.effectiveStyle(15, 2).fontColor, QColor(Qt::white));
    EXPECT_FALSE(p.effectiveStyle(15, 1).fontColor == QColor(Qt::white));
    EXPECT_EQ(p.effectiveStyle(15, 12).border, QColor(Qt::black));

    // Second block four rows below the first total.
    EXPECT_TRUE(p.text(16, 1).isEmpty() && p.text(18, 1).isEmpty());
    // The next block starts at the total row plus four: 15 + 4 = 19.
    EXPECT_EQ(p.text(19, 1), QStringLiteral("FORMOSA"));
    EXPECT_EQ(linha(p, 22), (QStringList{"CENTRO", "0", "0", "0", "0", "0", "0", "0", "1",
                                         "=SUM(B22:I22)", "0", "=IF(J22=0,0,SUM(D22:I22)/J22)"}));
    // With a single district the range starts and ends on the same row.
    EXPECT_EQ(p.formula(23, 2), QStringLiteral("=SUM(B22:B22)"));
    EXPECT_EQ(p.lastRow(), 23);
}

// Joins two conditions in one export: a chosen store with its CNPJ, and a period that ends before
// the first sale.
TEST_F(InadimplenciaBairro, WorkbookHeadingNamesTheChosenStoreAndEmptyPeriodKeepsTheHeadingAlone) {
    // Makes customer c3 the legal person of LOJA SUL, so that the CNPJ stored next has a store to
    // appear under. Both statements run before the form is created.
    exec(QStringLiteral("UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"),
         {{QStringLiteral("p"), c3}, {QStringLiteral("l"), lojaSul}});
    exec(QStringLiteral(
                 "INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ) VALUES (:p, '12345678000190')"),
         {{QStringLiteral("p"), c3}});
    TfrmImpInadimplenciaBairro f;
    f.show();
    escolheNoCombo(f.cmbLoja, lojaSul);
    f.dtpFim->setDate(QDate(2025, 12, 31));
    const excel::Workbook wb = planilha(f);
    ASSERT_EQ(wb.sheetCount(), 1);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.text(2, 1), QStringLiteral("LOJA: LOJA SUL"));
    EXPECT_EQ(p.text(3, 1), QStringLiteral("CNPJ: 12.345.678/0001-90"));
    // Row 3 holds the CNPJ, so no city block was started at row 9.
    EXPECT_EQ(p.lastRow(), 3);
}

// Forces the write to fail and expects exactly one message to the user.
TEST_F(InadimplenciaBairro, AWorkbookThatCannotBeWrittenIsReported) {
    TfrmImpInadimplenciaBairro f;
    f.show();
    QTemporaryDir pasta;
    // A file where the folder should be: nothing can be written under it.
    QFile arquivo(pasta.filePath(QStringLiteral("ocupado")));
    // Opening for writing creates the file, and closing it leaves it on disk. Its name followed by
    // a slash then looks like a folder that cannot exist.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    Local->PastaTemporaria = arquivo.fileName() + QLatin1Char('/');
    // The answer is prepared before the click, as the message appears while the click is being
    // handled.
    dialogs->answer(mrOk);
    f.BitBtn1->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
}
