// Birthdays of a period with each sale and duplicata of the customer.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "platform/excel/Workbook.h"
#include "reports/ufrmImpAniversariantes.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

// Aniversario takes just the two dates, so this runs without a form. The result lies in the
// start's year, or in the next one when that year's birthday is already past: for a start of
// 20/12/2025, a birth on 5 January gives 05/01/2026, while one on 30 December stays in 2025. A
// birthday equal to the start counts. 29 February moves back to 28 February in a common year, not
// on to 1 March.
TEST(Aniversario, TheFirstAnniversaryOnOrAfterTheStart) {
    struct Caso {
        const char* nome;
        QDate nascimento, inicio, esperado;
    };
    const Caso casos[] = {
            {"in the start's year", QDate(1990, 7, 10), QDate(2025, 7, 1), QDate(2025, 7, 10)},
            {"on the start itself", QDate(1990, 7, 1), QDate(2025, 7, 1), QDate(2025, 7, 1)},
            {"across the year end: the next year", QDate(1970, 1, 5), QDate(2025, 12, 20),
             QDate(2026, 1, 5)},
            {"across the year end: this year", QDate(1985, 12, 30), QDate(2025, 12, 20),
             QDate(2025, 12, 30)},
            {"29 February in a common year", QDate(2000, 2, 29), QDate(2025, 2, 1),
             QDate(2025, 2, 28)},
            {"29 February in a leap year", QDate(2000, 2, 29), QDate(2028, 2, 1),
             QDate(2028, 2, 29)},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(TfrmImpAniversariantes::Aniversario(k.nascimento, k.inicio), k.esperado)
                << k.nome;
}

// Adds instalments to the base data so that sale 5001 and duplicata 7001 of ANA have paid, overdue
// and open amounts to tell apart. The tests tick the filters first and then let roda type the
// birth period, prepare the report and return its rows as text.
class AniversariantesTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        fatura(s1, {}, 50, QDate(2025, 7, 1), true);
        fatura(s1, {}, 40, QDate(2025, 7, 10), false);        // overdue
        // Open but neither paid nor overdue, so it shows up in the total alone: 50 + 40 + 50 =
        // 140.00, with 50.00 paid and 40.00 overdue.
        fatura(s1, {}, 50, QDate(2025, 8, 10), false);        // not due yet
        // The amount is large on purpose of the check: if this row were counted, the sale's total
        // would read 1139.00 instead of 140.00.
        fatura(s1, {}, 999, QDate(2025, 7, 1), false, true);  // deleted: never counted
        // With no sale and a duplicata given, the 30 belongs to the row of 7001 and must not raise
        // the amounts of 5001.
        fatura({}, duplicata, 30, QDate(2025, 7, 12), false); // overdue, the duplicata's own
    }
    // Any city, district, store or sale-period filter has to be set before this call, because
    // Prepara runs inside it. A failed Prepara is recorded with EXPECT, since ASSERT cannot be
    // used in a function that returns a value.
    QStringList roda(TfrmImpAniversariantes& f, const QString& inicio, const QString& fim) {
        f.edtIniNas->setText(inicio);
        f.edtFimNas->setText(fim);
        EXPECT_TRUE(f.Prepara());
        // EXPECT_TRUE does not stop the function, so a report that was not built has to be caught
        // here before it is dereferenced.
        if (!f.Relatorio) return {};
        return linhas(*f.Relatorio,
                      {u"nmCidade"_s, u"nmPessoa"_s, u"dtAniversario"_s, u"Tipo"_s, u"ValorTotal"_s,
                       u"ValorPago"_s, u"ValorAtrasado"_s, u"dsEmail"_s});
    }
};

TEST_F(AniversariantesTest, BirthdaysWithTheAmountsOfEachSaleAndDuplicata) {
    struct Caso {
        const char* nome;
        QString inicio, fim;
        QStringList cidades, bairros, lojas;
        QString vendaInicio, vendaFim;
        QStringList linhas;
    };
    const QString anaVenda =
            u"CIDADE A, ZZ|ANA|10/07/2025|VENDA - 5001|140.00|50.00|40.00|ana.19999998888@exemplo.com.br"_s;
    const QString anaDuplicata =
            u"CIDADE A, ZZ|ANA|10/07/2025|DUPLICATA - 7001|30.00|0.00|30.00|ana.19999998888@exemplo.com.br"_s;
    // The customers of city B have no instalments in this fixture: their sales still appear, with
    // 0.00 in the three amounts, and NC fills the e-mail column.
    const QString diego = u"CIDADE B, ZZ|DIEGO|05/01/2026|VENDA - 5006|0.00|0.00|0.00|NC"_s;
    const QString bruno2 = u"CIDADE B, ZZ|BRUNO|30/12/2025|VENDA - 5002|0.00|0.00|0.00|NC"_s;
    const QString bruno5 = u"CIDADE B, ZZ|BRUNO|30/12/2025|VENDA - 5005|0.00|0.00|0.00|NC"_s;
    // An empty list means nothing ticked, and an empty date means no limit on that side. With the
    // sale period ending on 30/06/2025, BRUNO keeps 5005 but loses 5002, and DIEGO's 5006 goes as
    // well. In the cases across the year end the order is by birthday descending, so 05/01/2026
    // comes before 30/12/2025.
    const Caso casos[] = {
            {"a month: overdue is open and already due; the unlisted store's sale left out",
             u"01/07/2025"_s,
             u"15/07/2025"_s,
             {},
             {},
             {},
             {},
             {},
             {anaVenda, anaDuplicata}},
            {"across 31 December: both years, the latest birthday first",
             u"20/12/2025"_s,
             u"10/01/2026"_s,
             {},
             {},
             {},
             {},
             {},
             {diego, bruno2, bruno5}},
            {"a store", u"20/12/2025"_s, u"10/01/2026"_s, {}, {}, {u"NORTE"_s}, {}, {}, {diego}},
            {"a sale period with only its end",
             u"20/12/2025"_s,
             u"10/01/2026"_s,
             {},
             {},
             {},
             {},
             u"30/06/2025"_s,
             {bruno5}},
            {"a city and a district",
             u"01/01/2025"_s,
             u"31/12/2025"_s,
             {u"CIDADE A"_s},
             {u"BAIRRO A1"_s},
             {},
             {},
             {},
             {anaVenda, anaDuplicata}},
    };
    // A new form for each case keeps the ticks and dates of one case out of the next.
    for (const Caso& k : casos) {
        TfrmImpAniversariantes f;
        f.show();
        // Cities must be ticked before districts: ticking a city reloads the district list and
        // clears its ticks, so the other order would lose the district filter.
        for (const QString& c : k.cidades) marca(f.clbCidade, c);
        for (const QString& b : k.bairros) marca(f.clbBairro, b);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        f.edtIniVen->setText(k.vendaInicio);
        f.edtFimVen->setText(k.vendaFim);
        EXPECT_EQ(roda(f, k.inicio, k.fim), k.linhas) << k.nome;
    }
}

TEST_F(AniversariantesTest, TickingACityReloadsTheDistrictsUnticked) {
    TfrmImpAniversariantes f;
    f.show();
    EXPECT_EQ(f.clbBairro->clb->count(), 2);
    // This tick gives the reload something to lose. B1 is a district outside CIDADE A, so it must
    // vanish from the list and from the selection.
    marca(f.clbBairro, u"BAIRRO B1"_s);
    marca(f.clbCidade, u"CIDADE A"_s);
    // ASSERT, because the next line dereferences item 0, which does not exist in an empty list.
    ASSERT_EQ(f.clbBairro->clb->count(), 1);
    EXPECT_EQ(f.clbBairro->clb->item(0)->text(), u"BAIRRO A1"_s);
    EXPECT_TRUE(f.clbBairro->Selecao().Vazia());
    // The box is clicked directly because it is a separate way to change the selection. The count
    // going from 1 back to 2 shows that this way triggers the reload as well.
    f.clbCidade->chkTodos->click();
    EXPECT_EQ(f.clbBairro->clb->count(), 2) << "the all box reloads them too";
}

TEST_F(AniversariantesTest, DatesAreCheckedAndTheSalePeriodIsOptional) {
    struct Caso {
        const char* nome;
        QString inicio, fim, vendaInicio, vendaFim, mensagem;
    };
    // The birth period is required, so a blank mask is refused there. The sale period may stay
    // empty, but a field with digits in it has to be a real date: "1_/07/2025" is refused rather
    // than taken as no limit. 31/02/2025 has the right shape and fails because that day does not
    // exist. The last case has good dates and fails on the empty result.
    const Caso casos[] = {
            {"birth start",
             u"31/02/2025"_s,
             u"15/07/2025"_s,
             {},
             {},
             u"Verifique a data inicial!"_s},
            {"birth end", u"01/07/2025"_s, u"  /  /    "_s, {}, {}, u"Verifique a data final!"_s},
            {"a sale start with digits",
             u"01/07/2025"_s,
             u"15/07/2025"_s,
             u"1_/07/2025"_s,
             {},
             u"Verifique a data Inicial da Venda!"_s},
            {"a sale end with digits",
             u"01/07/2025"_s,
             u"15/07/2025"_s,
             {},
             u"99/99/2025"_s,
             u"Verifique a data Final da Venda!"_s},
            {"nothing found",
             u"01/03/2025"_s,
             u"02/03/2025"_s,
             {},
             {},
             u"Nenhum lançamento encontrado!"_s},
    };
    for (const Caso& k : casos) {
        TfrmImpAniversariantes f;
        f.show();
        f.edtIniNas->setText(k.inicio);
        f.edtFimNas->setText(k.fim);
        f.edtIniVen->setText(k.vendaInicio);
        f.edtFimVen->setText(k.vendaFim);
        // The answer is queued before Prepara, which shows the message during the call.
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}

TEST_F(AniversariantesTest, PreviewVariablesAndTheSheetGroupedByCity) {
    TfrmImpAniversariantes f;
    f.show();
    EXPECT_EQ(f.edtIniNas->text(), u"01/07/2025"_s);
    EXPECT_EQ(f.edtFimNas->text(), u"15/07/2025"_s);
    // The returned rows are not needed here. The call is made for the report it leaves in the
    // form, which the steps below use, and for a year wide enough to bring in both cities.
    roda(f, u"01/01/2025"_s, u"31/12/2025"_s);
    // Registered before the click, since the preview is modal and needs something to close it.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"Cidades"_s).toText(), u"Cidades: TODAS AS CIDADES"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"Bairros"_s).toText(), u"Bairros: TODOS OS BAIRROS"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"Periodo"_s).toText(),
              u"Perído: 01/01/2025 a 31/12/2025"_s);
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"CIDADE A, ZZ"_s, u"VENDA - 5001"_s, u"ANA"_s, u"10/07/2025"_s,
                       u"RUA A 10 - BAIRRO A1"_s, u"(19) 99999-8888 | NC | (19) 3333-4444"_s,
                       u"140,00"_s, u"50,00"_s, u"40,00"_s, u"ana.19999998888@exemplo.com.br"_s});
    f.MontaExcel();
    // Sheets are numbered from 0, while rows and columns are numbered from 1.
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.text(1, 1), u"ANIVERSARIANTES"_s);
    EXPECT_EQ(s.text(2, 1), u"Cidades: "_s);
    // Each city is a block: its name in row 6, the headings in row 7, one row per sale or
    // duplicata in 8 and 9, then two blank rows. The next city therefore starts in row 12 and its
    // first customer row is 14. ANA in July precedes BRUNO in December here, so the city ranks
    // above the latest-birthday order.
    EXPECT_EQ(s.text(6, 1), u"CIDADE A, ZZ"_s);
    EXPECT_EQ(s.text(7, 8), u"Total Atrasado"_s);
    EXPECT_EQ(s.text(8, 1), u"VENDA - 5001"_s);
    EXPECT_EQ(s.text(9, 1), u"DUPLICATA - 7001"_s);
    EXPECT_EQ(s.text(12, 1), u"CIDADE B, ZZ"_s) << "two blank rows after a city";
    EXPECT_EQ(s.text(14, 2), u"BRUNO"_s);
    // The city's name spans the eight columns of the block, from row 6, column 1 to row 6, column
    // 8.
    EXPECT_TRUE(s.merges().contains(excel::Range{6, 1, 6, 8}));
}
