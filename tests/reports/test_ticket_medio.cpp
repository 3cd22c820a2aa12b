// The average sale per store and the value per product sold of a month.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "reports/TicketMedio.h"
#include "reports/ufrmImpTicketMedio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Checks the monthly ticket report, first its helpers for naming a month, reading one and dividing
// a total, then the form. The two table-driven form tests set months, stores and filters, call
// Prepara and compare the datasets it leaves behind: whole stores, the stores' own sales, the
// units, the month compared and the product groups. The last test follows the defaults and the
// refusals and ends in the preview and the export. The sales themselves come from the base
// fixture.
TEST(TicketMedio, MonthsAreNamedInPortuguese) {
    struct Caso {
        QDate mes;
        const char* texto;
    };
    const Caso casos[] = {{QDate(2025, 3, 1), "MARÇO 2025"},
                          {QDate(2024, 12, 1), "DEZEMBRO 2024"},
                          {QDate(2026, 1, 1), "JANEIRO 2026"}};
    for (const Caso& k : casos)
        EXPECT_EQ(ticket::DescricaoCompetencia(k.mes), QString::fromUtf8(k.texto));
    // A competence is read as the first day of its month. A month that does not exist and the
    // blank mask give no value, and in the form both end in a message.
    EXPECT_EQ(ticket::LeCompetencia(u"07/2025"_s), QDate(2025, 7, 1));
    EXPECT_FALSE(ticket::LeCompetencia(u"13/2025"_s));
    EXPECT_FALSE(ticket::LeCompetencia(u"  /    "_s));
    // Rounded to the cent, not cut: 200 / 3 = 66.666 gives 66.67. With no sales the ticket is zero
    // instead of a division by zero.
    EXPECT_EQ(ticket::Ticket(Currency::fromInt(100), 3).toPlainString(2), u"33.33"_s);
    EXPECT_EQ(ticket::Ticket(Currency::fromInt(200), 3).toPlainString(2), u"66.67"_s);
    EXPECT_EQ(ticket::Ticket(Currency(), 0).toPlainString(2), u"0.00"_s);
}

class TicketMedioTest : public RelatoriosTest {
protected:
    // July 2025: CENTRO sold 90.00 at the store (5001) and two lenses of
    // 200.00 at UNIDADE UM (5002); NORTE 150.00 at the store (5006) and
    // 100.00 at UNIDADE DOIS (5003). June: CENTRO 100.00. August: nothing.
    void abre(TfrmImpTicketMedio& f, const QString& principal, const QString& comparar) {
        // Ticks both stores, as Prepara refuses to run without one; units and groups are left to
        // the caller.
        f.show();
        f.medtIni->setText(principal);
        f.medtFim->setText(comparar);
        marca(f.Filtro->Lojas, u"CENTRO"_s);
        marca(f.Filtro->Lojas, u"NORTE"_s);
    }
    static const inline QStringList Colunas{u"cdLoja"_s, u"dsCompetencia"_s, u"qtVendas"_s,
                                            u"vlTotal"_s, u"vlTicket"_s};
};

TEST_F(TicketMedioTest, PerStoreTheFourRuns) {
    struct Caso {
        const char* nome;
        QString comparar;
        int ordem;
        QStringList unidades;
        QStringList geral, loja, unidade, comparativo;
    };
    // A ticked store with no sales keeps its row, with a zero ticket.
    const QStringList agostoVazio{u"11|AGOSTO 2025|0|0.00|0.00"_s, u"12|AGOSTO 2025|0|0.00|0.00"_s};
    // In July store 11 has 90.00 of its own and 400.00 at its unit: 490.00 in 2 sales, ticket
    // 245.00; store 12 has 150.00 and 100.00, ticket 125.00. Each dataset is sorted by its own
    // tickets, so ascending puts 12 first in the total but 11 first in the stores' own sales. With
    // only UNIDADE UM ticked, store 12 loses the 100.00 of UNIDADE DOIS and keeps a zero row among
    // the units.
    const Caso casos[] = {
            {"every sale, a month with no sales to compare",
             u"08/2025"_s,
             TfrmImpTicketMedio::PorCodigo,
             {},
             {u"11|JULHO 2025|2|490.00|245.00"_s, u"12|JULHO 2025|2|250.00|125.00"_s},
             {u"11|JULHO 2025|1|90.00|90.00"_s, u"12|JULHO 2025|1|150.00|150.00"_s},
             {u"11|JULHO 2025|1|400.00|400.00"_s, u"12|JULHO 2025|1|100.00|100.00"_s},
             agostoVazio},
            {"the month compared may be earlier; lowest ticket first",
             u"06/2025"_s,
             TfrmImpTicketMedio::ValorCrescente,
             {},
             {u"12|JULHO 2025|2|250.00|125.00"_s, u"11|JULHO 2025|2|490.00|245.00"_s},
             {u"11|JULHO 2025|1|90.00|90.00"_s, u"12|JULHO 2025|1|150.00|150.00"_s},
             {u"12|JULHO 2025|1|100.00|100.00"_s, u"11|JULHO 2025|1|400.00|400.00"_s},
             {u"12|JUNHO 2025|0|0.00|0.00"_s, u"11|JUNHO 2025|1|100.00|100.00"_s}},
            {"one unit ticked: the stores' own sales still count in the total",
             u"08/2025"_s,
             TfrmImpTicketMedio::ValorDecrescente,
             {u"UNIDADE UM"_s},
             {u"11|JULHO 2025|2|490.00|245.00"_s, u"12|JULHO 2025|1|150.00|150.00"_s},
             {u"12|JULHO 2025|1|150.00|150.00"_s, u"11|JULHO 2025|1|90.00|90.00"_s},
             {u"11|JULHO 2025|1|400.00|400.00"_s, u"12|JULHO 2025|0|0.00|0.00"_s},
             agostoVazio},
    };
    for (const Caso& k : casos) {
        TfrmImpTicketMedio f;
        abre(f, u"07/2025"_s, k.comparar);
        f.cmbOrdem->setCurrentIndex(k.ordem);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.TicketGeral, Colunas), k.geral) << k.nome;
        EXPECT_EQ(linhas(*f.TicketLojas, Colunas), k.loja) << k.nome;
        EXPECT_EQ(linhas(*f.TicketUnidade, Colunas), k.unidade) << k.nome;
        EXPECT_EQ(linhas(*f.TicketComparativo, Colunas), k.comparativo) << k.nome;
    }
}

TEST_F(TicketMedioTest, PerGroupPairsAndPrescriptions) {
    struct Caso {
        const char* nome;
        bool unitario;
        QStringList grupos;
        QStringList linhas;
    };
    const QString receitaCentro = u"RECEITUÁRIO|11|2|490.00|245.00"_s;
    const QString receitaNorte = u"RECEITUÁRIO|12|2|250.00|125.00"_s;
    const QString armacaoCentro = u"ARMAÇÕES|11|1|90.00|90.00"_s;
    const QString armacaoNorte = u"ARMAÇÕES|12|2|250.00|125.00"_s;
    // The pair doubles the value and not the quantity: two lenses at 200.00 show 2, 800.00 and
    // 400.00, and the unit ticket shows 2, 400.00 and 200.00. Prescriptions and frames read the
    // same in both, so only the lenses are doubled.
    const Caso casos[] = {
            {"a pair-sold group shows the pair",
             false,
             {},
             {receitaCentro, receitaNorte, armacaoCentro, armacaoNorte,
              u"LENTES|11|2|800.00|400.00"_s}},
            {"the unit ticket",
             true,
             {},
             {receitaCentro, receitaNorte, armacaoCentro, armacaoNorte,
              u"LENTES|11|2|400.00|200.00"_s}},
            {"the prescription item selects group 0",
             false,
             {u"RECEITUÁRIO"_s},
             {receitaCentro, receitaNorte}},
            {"one group", false, {u"LENTES"_s}, {u"LENTES|11|2|800.00|400.00"_s}},
    };
    for (const Caso& k : casos) {
        TfrmImpTicketMedio f;
        abre(f, u"07/2025"_s, u"08/2025"_s);
        f.chkTicketUnitario->setChecked(k.unitario);
        for (const QString& g : k.grupos) marca(f.clbGrupo, g);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.TicketProduto,
                         {u"nmGrupo"_s, u"cdLoja"_s, u"qtProdutos"_s, u"vlTotal"_s, u"vlTicket"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(TicketMedioTest, DefaultsChecksAndPreview) {
    TfrmImpTicketMedio f;
    f.show();
    // The defaults are the last full month and the one before it, counted from 15/07/2025.
    EXPECT_EQ(f.medtIni->text(), u"06/2025"_s);
    EXPECT_EQ(f.medtFim->text(), u"05/2025"_s);
    // Last in the list of groups, although its rows come first in the report's data.
    EXPECT_EQ(f.clbGrupo->clb->item(f.clbGrupo->clb->count() - 1)->text(), u"RECEITUÁRIO"_s);
    dialogs->answer(mrOk, u"Informe a Loja que deseja visualizar!"_s);
    EXPECT_FALSE(f.Prepara());
    // Still no store ticked, yet the month is what is complained about: the months are checked
    // before the store.
    f.medtIni->setText(u"13/2025"_s);
    dialogs->answer(mrOk, u"Verifique a data inicial!"_s);
    EXPECT_FALSE(f.Prepara());
    f.medtIni->setText(u"07/2025"_s);
    f.medtFim->setText(u"  /    "_s);
    dialogs->answer(mrOk, u"Verifique a data final!"_s);
    EXPECT_FALSE(f.Prepara());
    f.medtFim->setText(u"08/2025"_s);
    marca(f.Filtro->Lojas, u"NORTE"_s);
    // Previewing opens a modal dialog; cancelling it from the handler lets btnVisualizarClick
    // return.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"PERIODO"_s).toText(), u"JULHO 2025"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAVISUALIZA"_s).toText(), u"NORTE"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"UNIDADESVISUALIZA"_s).toText(),
              u"SEM FILTRO POR UNIDADE"_s);
    // Only NORTE was ticked, so the first row is store 12 with 250.00 over 2 sales, printed with
    // decimal commas.
    ConfereExportacao(f.frxReport, u"TicketGeral"_s,
                      {u"12"_s, u"NORTE"_s, u"JULHO 2025"_s, u"2"_s, u"250,00"_s, u"125,00"_s});
}
