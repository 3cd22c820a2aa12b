// Sales whose payment lines do not add up to their net value.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "reports/ufrmImpVendasNaoFaturadas.h"

#include <QCheckBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

// Checks the report of sales whose payments differ from their net value. SetUp changes the payment
// lines so that 5001 and 5003 match and 5006 has none, while 5002 keeps payments far below its
// value. Diverge is tested alone first, then the form runs the comparison over the stored sales
// with each filter, and last come the preview, its captions and the export.
class DivergentesTest : public RelatoriosTest {
protected:
    void SetUp() override {
        // The base SetUp comes first, as s1, s3 and s6 are sales it creates.
        RelatoriosTest::SetUp();
        // 5001 is paid in full; 5003 in three instalments whose sum is 99.9999,
        // 100.00 in cents as its net value; 5006 has no payment line.
        exec(u"UPDATE tbgVendaFormaPagamento SET vlParcela = 90 WHERE idVenda = :v"_s,
             {{u"v"_s, s1}});
        exec(u"UPDATE tbgVendaFormaPagamento SET qtParcela = 3, vlParcela = 33.3333 WHERE idVenda = :v"_s,
             {{u"v"_s, s3}});
        exec(u"DELETE FROM tbgVendaFormaPagamento WHERE idVenda = :v"_s, {{u"v"_s, s6}});
    }
};

// Both sides are rounded to cents before they are compared: 99.9999 becomes 100.00 and matches,
// where cutting it off would leave 99.99 and a false difference. A real gap of one cent still
// counts.
TEST(VendasDivergentes, ComparedInCents) {
    struct Caso {
        const char *nome, *venda, *pagamento;
        bool diverge;
    };
    const Caso casos[] = {{"equal", "500", "500", false},
                          {"four of five instalments", "500", "400", true},
                          {"a remainder below half a cent", "100", "99.9999", false},
                          {"a cent apart", "100", "99.99", true}};
    for (const Caso& k : casos) {
        Currency venda, pagamento;
        Currency::parse(QString::fromLatin1(k.venda), venda);
        Currency::parse(QString::fromLatin1(k.pagamento), pagamento);
        EXPECT_EQ(TfrmImpVendasNaoFaturadas::Diverge(venda, pagamento), k.diverge) << k.nome;
    }
}

TEST_F(DivergentesTest, SalesWhosePaymentsDoNotAddUp) {
    struct Caso {
        const char* nome;
        QStringList lojas, unidades, status, formas;
        QStringList linhas;
    };
    // Sale 5002 has 20.00 paid in all, of which 10.00 in cash, so the DINHEIRO TESTE case shows
    // the smaller sum. That case drops 5006, which has no line to match.
    const QString v5002 = u"CENTRO|5002|400.00|20.00"_s;
    const QString v5006 = u"NORTE|5006|150.00|0.00"_s;
    const Caso casos[] = {
            {"every visible store; no payment line counts 0", {}, {}, {}, {}, {v5002, v5006}},
            {"a payment method sums only its lines and drops sales without one",
             {},
             {},
             {},
             {u"DINHEIRO TESTE"_s},
             {u"CENTRO|5002|400.00|10.00"_s}},
            {"a status", {}, {}, {u"CANCELADO"_s}, {}, {v5002}},
            {"the generic unit", {}, {u"- UNIDADE NÃO INFORMADA -"_s}, {}, {}, {v5006}},
            {"a store", {u"NORTE"_s}, {}, {}, {}, {v5006}},
    };
    for (const Caso& k : casos) {
        TfrmImpVendasNaoFaturadas f;
        f.show();
        // Only the start is set, as the form already opens with 31 July as the end. No store needs
        // to be ticked here: an empty selection means the visible ones.
        f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        for (const QString& s : k.status) marca(f.clbStatus, s);
        for (const QString& p : k.formas) marca(f.clbFormaPagamento, p);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.Lista, {u"nmLoja"_s, u"cdVenda"_s, u"ValorVenda"_s, u"VlPagamento"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(DivergentesTest, OnlyTheSummaryAndTheFilterCaptions) {
    TfrmImpVendasNaoFaturadas f;
    f.show();
    EXPECT_EQ(f.Filtro->Periodo->dtpFim->date(), QDate(2025, 7, 31));
    // Ticking all the stores must read in the caption as no store filter at all.
    f.Filtro->Lojas->chkTodos->click();
    f.chkResumo->setChecked(true);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_FALSE(f.frxReport.pageVisible(0)) << "the list's page is left out";
    EXPECT_EQ(f.frxReport.variableValue(u"LojaFiltro"_s).toText(), u"Loja: SEM FILTRO POR LOJA"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"UnidadeFiltro"_s).toText(),
              u"Unidade: SEM FILTRO POR UNIDADE"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"Periodo"_s).toText(),
              u"Período De 01/07/2025 a 31/07/2025"_s);
    // The second preview on the same form shows that page 0 comes back, so its visibility has to
    // be set again on each run and not just switched off.
    f.chkResumo->setChecked(false);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_TRUE(f.frxReport.pageVisible(0));
    // Exports the row of 5002, with the 20,00 of all its payment lines since no method is ticked.
    ConfereExportacao(
            f.frxReport, u"Lista"_s,
            {u"CENTRO"_s, u"5002"_s, u"05/07/2025"_s, u"BRUNO"_s, u"400,00"_s, u"20,00"_s});
    // August has no sales, so Prepara must report that and return false.
    f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 8, 1));
    f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 8, 31));
    dialogs->answer(mrOk, u"Nenhuma Registro Localizada!"_s);
    EXPECT_FALSE(f.Prepara());
}
