// The sales made and the cancelled sales of a period.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "reports/ufrmImpVendaRealizadas.h"
#include "reports/ufrmImpVendasCanceladas.h"

#include <QComboBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

namespace {
// Covers two related reports over July 2025, the sales made and the cancelled ones, each through
// its own form. Both share the TFiltroRelatorio panel, which this helper sets to the month, but
// the first takes its stores from a tick list and the second from a combo. The tests compare the
// rows after Prepara, then the captions and the export after the preview. They also cover the
// refusals and the way one filter list resets another.
void julho(TFiltroRelatorio* filtro) {
    filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
    filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
}
} // namespace

// Each filter is tried alone, except the last case, which combines two kinds of seller. The last
// column counts the lens orders of the sale.
TEST_F(RelatoriosTest, SalesMadeFollowEveryFilterWhateverTheStatus) {
    struct Caso {
        const char* nome;
        QStringList lojas, unidades, vendedores, domiciliares, formas;
        QStringList vendas;
    };
    // Rows are ordered by store and then by unit, with the sales of no unit first. The cases pick
    // from this list by position: 0 and 1 are CENTRO, 2 and 3 NORTE, so mid(2) is the whole of
    // NORTE.
    const QStringList todas{
            u"CENTRO|(NÃO DEFINIDA) - LOJA 11|5001|ANA|1"_s, u"CENTRO|UNIDADE UM|5002|BRUNO|0"_s,
            u"NORTE|(NÃO DEFINIDA) - LOJA 12|5006|DIEGO|0"_s, u"NORTE|UNIDADE DOIS|5003|CARLA|0"_s};
    // The two seller filters must both hold: 5002 has the shop seller but no home seller, 5006 the
    // home seller but not the shop one, which leaves 5001.
    const Caso casos[] = {
            {"every listed store, every status, never a store outside the list",
             {u"CENTRO"_s, u"NORTE"_s},
             {},
             {},
             {},
             {},
             todas},
            {"one store", {u"NORTE"_s}, {}, {}, {}, {}, todas.mid(2)},
            {"the generic unit is the sales without a unit",
             {u"CENTRO"_s, u"NORTE"_s},
             {u"- LOJA MATRIZ -"_s},
             {},
             {},
             {},
             {todas[0], todas[2]}},
            {"a sale paid two ways is listed once",
             {u"CENTRO"_s, u"NORTE"_s},
             {},
             {},
             {},
             {u"CARTAO TESTE"_s},
             {todas[1], todas[3]}},
            {"a shop seller and a home seller: the sales that carry both",
             {u"CENTRO"_s, u"NORTE"_s},
             {},
             {u"VENDEDOR LOJA"_s},
             {u"VENDEDOR CASA"_s},
             {},
             {todas[0]}},
    };
    // The lens order of the first sale is counted on its row.
    exec(u"INSERT INTO labOS (cdOS, idVenda, idLoja) VALUES (1, :v, :l)"_s,
         {{u"v"_s, s1}, {u"l"_s, centro}});
    for (const Caso& k : casos) {
        TfrmImpVendaRealizadas f;
        f.show();
        julho(f.Filtro);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        // Units are ticked after the stores, because a store click rebuilds the unit list. The
        // seller clicks below clear the unit ticks as well, so a case with both units and sellers
        // would lose its units in this order.
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        // The list shows a seller as "login", the user's id, a dash and the name, so the text is
        // built from the id of the fixture.
        for (const QString& v : k.vendedores)
            marca(f.clbVendedor, u"login%1 - "_s.arg(vendedorLoja) + v);
        for (const QString& v : k.domiciliares)
            marca(f.clbVendedorDomiciliar, u"login%1 - "_s.arg(vendedorCasa) + v);
        for (const QString& p : k.formas) marca(f.clbFormaPagamento, p);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.Relatorio,
                         {u"nmLoja"_s, u"nmUnidade"_s, u"cdVenda"_s, u"nmPessoa"_s, u"qtOS"_s}),
                  k.vendas)
                << k.nome;
    }
}

TEST_F(RelatoriosTest, SalesMadeShowTotalsPhonesAndTheUnitSummary) {
    TfrmImpVendaRealizadas f;
    f.show();
    julho(f.Filtro);
    marca(f.Filtro->Lojas, u"CENTRO"_s);
    ASSERT_TRUE(f.Prepara());
    // Sale 5001 is 100.00 less 10.00, so 90.00. The mobile number comes out formatted and the
    // fixed one as bare digits, while a customer without phones gives empty cells.
    EXPECT_EQ(linhas(*f.Relatorio,
                     {u"cdVenda"_s, u"qtProdutos"_s, u"vlTotaProdutos"_s, u"vlDesconto"_s,
                      u"vlFinal"_s, u"cdTelefoneC1"_s, u"cdTelefoneFixo"_s}),
              (QStringList{u"5001|1|100.00|10.00|90.00|(19) 99999-8888|1933334444"_s,
                           u"5002|2|400.00|0.00|400.00||"_s}));
    // With one store ticked the caption is its name.
    EXPECT_EQ(f.Lojas, u"CENTRO"_s);
    // The summary lists the sales under their unit, and those of no unit under the same substitute
    // name as in the rows.
    EXPECT_EQ(linhas(*f.Resumo, {u"nmUnidade"_s, u"cdVenda"_s}),
              (QStringList{u"(NÃO DEFINIDA) - LOJA 11|5001"_s, u"UNIDADE UM|5002"_s}));
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAVISUALIZA"_s).toText(), u"CENTRO"_s);
    // At least two pages are expected, as the report has both the list and the unit summary to
    // print.
    ASSERT_GE(f.frxReport.prepare().pageCount(), 2);
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"CENTRO"_s, u"(NÃO DEFINIDA) - LOJA 11"_s, u"5001"_s, u"02/07/2025"_s,
                       u"ANA"_s, u"FAVORECIDO"_s, u"(19) 99999-8888"_s, u""_s, u"1933334444"_s,
                       u"1"_s, u"100,00"_s, u"10,00"_s, u"90,00"_s, u"0"_s});
}

TEST_F(RelatoriosTest, SalesMadeNeedAStoreAndSayWhenNothingIsFound) {
    struct Caso {
        const char* nome;
        bool loja;
        QDate inicio;
        QString mensagem;
    };
    const Caso casos[] = {
            {"no store ticked", false, QDate(2025, 7, 1), u"Selecione ao menos uma loja!"_s},
            {"no sale in the period", true, QDate(2025, 8, 1), u"Nenhum lançamento localizado!"_s}};
    for (const Caso& k : casos) {
        TfrmImpVendaRealizadas f;
        f.show();
        // The period runs to ten days after the start. From 1 July it holds 5001 and 5002, so the
        // first case fails for want of a store and not of sales.
        f.Filtro->Periodo->dtpInicio->setDate(k.inicio);
        f.Filtro->Periodo->dtpFim->setDate(k.inicio.addDays(10));
        if (k.loja) f.Filtro->Lojas->chkTodos->click();
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}

TEST_F(RelatoriosTest, ASellerClickRebuildsTheUnitsAsAStoreClickDoes) {
    TfrmImpVendaRealizadas f;
    f.show();
    // The unit has to be ticked before the seller, since the test is about what the seller click
    // does to an existing tick.
    marca(f.Filtro->Unidades, u"UNIDADE UM"_s);
    marca(f.clbVendedor, u"login%1 - VENDEDOR LOJA"_s.arg(vendedorLoja));
    EXPECT_TRUE(f.Filtro->SelecaoUnidades().Vazia()) << "the unit ticks are cleared";
    // The three entries are the generic item, UNIDADE UM and UNIDADE DOIS.
    EXPECT_EQ(f.Filtro->Unidades->clb->count(), 3)
            << "the generic item and the units of both stores";
}

TEST_F(RelatoriosTest, CancelledSalesByStoreComboAndUnits) {
    struct Caso {
        const char* nome;
        int loja;
        QStringList unidades;
        QStringList vendas;
    };
    // The field loja is an index in the combo: 0 stands for all the listed stores and 1 for
    // CENTRO.
    const Caso casos[] = {
            {"every listed store: statuses 3 and 4 only",
             0,
             {},
             {u"CENTRO|UNIDADE UM|5002|BRUNO"_s, u"NORTE|UNIDADE DOIS|5003|CARLA"_s}},
            {"one store", 1, {}, {u"CENTRO|UNIDADE UM|5002|BRUNO"_s}},
            {"a unit of the store", 1, {u"UNIDADE UM"_s}, {u"CENTRO|UNIDADE UM|5002|BRUNO"_s}},
    };
    for (const Caso& k : casos) {
        TfrmImpVendasCanceladas f;
        f.show();
        julho(f.Filtro);
        // The store is chosen before the units, so that the ticks are made on the list that
        // belongs to it.
        f.cmbLoja->setCurrentIndex(k.loja);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorio),
                         {u"nmLoja"_s, u"nmUnidade"_s, u"cdVenda"_s, u"nmPessoa"_s}),
                  k.vendas)
                << k.nome;
    }
    TfrmImpVendasCanceladas f;
    f.show();
    julho(f.Filtro);
    // The generic item selects the sales of no unit, which are 5001 and 5006, and neither of them
    // is cancelled.
    marca(f.Filtro->Unidades, u"- VENDAS DA LOJA -"_s);
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    EXPECT_FALSE(f.Prepara()) << "no cancelled sale outside a unit";
    // The same form must work again after a refusal: with no unit ticked the filter is off and the
    // two cancelled sales return.
    f.Filtro->Unidades->MarcaTodos(false);
    ASSERT_TRUE(f.Prepara());
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"PERIODO"_s).toText(), u"01/07/2025 a 31/07/2025"_s);
    // No store was picked on this form, so the caption is the one for all stores.
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAVISUALIZA"_s).toText(), u"- TODAS AS LOJAS -"_s);
    // The first exported row is 5002, with its 2 pieces and 400,00.
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"CENTRO"_s, u"UNIDADE UM"_s, u"5002"_s, u"05/07/2025"_s, u"BRUNO"_s, u"2"_s,
                       u"400,00"_s});
}
