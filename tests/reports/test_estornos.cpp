// Payment reversals of a period.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "core/Geral.h"
#include "reports/ufrmImpEstornos.h"

#include <QComboBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

// Checks the rows, order, filters and printed texts of the payment reversal report. SetUp() uses
// estorno() to store three reversals covering four instalments, two for sales and one for a
// duplicata, with paying stores that can differ from the document's own store. The tests show the
// form, set its period and filters, and call Prepara() before reading qryRelatorio, or let
// btnVisualizarClick() fill the report. Form defaults point at July 2025, where nothing was
// reversed, so a test that wants rows has to move the period.
class EstornosTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        // Two instalments of one sale reversed on 02/03, one of another on
        // 15/02, a duplicata's on 20/02; the first sale had been paid at NORTE.
        estorno(s1, {}, QDate(2025, 3, 2),
                {fatura(s1, {}, 10, QDate(2025, 2, 1), true),
                 fatura(s1, {}, 20, QDate(2025, 2, 2), true)},
                lojaNorte);
        estorno(s2, {}, QDate(2025, 2, 15), {fatura(s2, {}, 30, QDate(2025, 2, 1), true)}, centro);
        estorno({}, duplicata, QDate(2025, 2, 20),
                {fatura({}, duplicata, 40, QDate(2025, 2, 1), true)}, lojaNorte);
    }
    void estorno(QVariant venda, QVariant dup, const QDate& dia, const QList<int>& faturas,
                 int lojaPaga) {
        // One header row holds the whole reversal, and exactly one of venda and dup is given by
        // the callers, the other being NULL. RETURNING hands back the key that the instalment rows
        // below need.
        const int e = scalar(u"INSERT INTO finEstorno (idVenda, idDuplicata, dsEstorno, idUsuario, "
                             u"dtEstorno) "
                             "VALUES (:v, :d, 'PAGO POR ENGANO', :u, :dt) RETURNING idEstorno"_s,
                             {{u"v"_s, venda},
                              {u"d"_s, dup},
                              {u"u"_s, vendedorLoja},
                              {u"dt"_s, QDateTime(dia, QTime(16, 0))}})
                              .toInt();
        // Each instalment gets a row of its own, so the reversal of sale 5001 with two instalments
        // yields two report lines. The user who took the payment differs from the one who reversed
        // it, which lets the export check tell both columns apart.
        for (int f : faturas)
            exec(u"INSERT INTO finFaturaEstorno (idEstorno, idFatura, idUsuarioBaixa, idLojaPaga, "
                 u"dtPagamento) "
                 "VALUES (:e, :f, :u, :l, :p)"_s,
                 {{u"e"_s, e},
                  {u"f"_s, f},
                  {u"u"_s, vendedorCasa},
                  {u"l"_s, lojaPaga},
                  {u"p"_s, QDateTime(QDate(2025, 2, 1), QTime(12, 0))}});
    }
};

TEST_F(EstornosTest, OneRowPerReversedInstalmentOrderedByKindAndDate) {
    struct Caso {
        const char* nome;
        int regiao, loja;
        QStringList unidades;
        QStringList linhas;
    };
    const QString d7001 = u"DUPLICATA|7001|20/02/2025|NORTE"_s;
    const QString v5002 = u"VENDA|5002|15/02/2025|CENTRO"_s;
    const QString v5001 = u"VENDA|5001|02/03/2025|NORTE"_s;
    // Sale 5001 was paid at NORTE but belongs to CENTRO, so it must appear under CENTRO while its
    // row says NORTE. Its two identical lines are its two instalments. The dates also catch a sort
    // by text, which would put 02/03 before 15/02.
    const Caso casos[] = {
            {"duplicatas first, then by the date (15/02 before 02/03)",
             0,
             0,
             {},
             {d7001, v5002, v5001, v5001}},
            {"a region tests the document's store", sul, 0, {}, {d7001}},
            {"a store tests the document's store, the row shows where it was paid",
             0,
             centro,
             {},
             {v5002, v5001, v5001}},
            {"a unit", 0, 0, {u"UNIDADE UM"_s}, {v5002}},
            {"the generic unit lets every reversal pass",
             0,
             0,
             {u"VENDAS DA LOJA"_s},
             {d7001, v5002, v5001, v5001}},
    };
    for (const Caso& k : casos) {
        // A new form for each case keeps ticked units and chosen stores from leaking into the next
        // one.
        TfrmImpEstornos f;
        f.show();
        f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 2, 1));
        f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 3, 31));
        TGeral::LocalizaItemComboBox(f.cbbRegiao, k.regiao);
        TGeral::LocalizaItemComboBox(f.cmbLoja, k.loja);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorio),
                         {u"nmTipo"_s, u"Codigo"_s, u"dtEstorno"_s, u"nmLoja"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(EstornosTest, EveryStoreIsListedAndThePreviewNamesTheFilters) {
    TfrmImpEstornos f;
    f.show();
    EXPECT_EQ(f.Filtro->Periodo->dtpInicio->date(), QDate(2025, 7, 1));
    EXPECT_EQ(f.Filtro->Periodo->dtpFim->date(), QDate(2025, 7, 31));
    EXPECT_EQ(f.cmbLoja->count(), 4) << "the chain's stores, the user's or not";
    // The default July period holds no reversal, so Prepara() raises this message and returns
    // false.
    dialogs->answer(mrOk, u"Nenhum Registro Encontrado Pros Filtros Usados"_s);
    EXPECT_FALSE(f.Prepara());
    f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 2, 1));
    // Ending in February leaves out sale 5001, reversed on 2 March. The duplicata and sale 5002
    // remain.
    f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 2, 28));
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"Periodo"_s).toText(),
              u"Período De 01/02/2025 a 28/02/2025"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"RegiaoFiltro"_s).toText(),
              u"Região: -- SEM FILTRO POR REGIÃO --"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"LojaFiltro"_s).toText(),
              u"Loja: -- SEM FILTRO POR LOJA --"_s);
    // The duplicata's row is expected because duplicatas sort before sales. VENDEDOR LOJA made the
    // reversal and VENDEDOR CASA took the payment, the latter shown with the login.
    ConfereExportacao(f.frxReport, u"Listagem"_s,
                      {u"DUPLICATA"_s, u"7001"_s, u"1/1"_s, u"20/02/2025"_s, u"PAGO POR ENGANO"_s,
                       u"VENDEDOR LOJA"_s, u"01/02/2025"_s, u"NORTE"_s,
                       u"login%1 - VENDEDOR CASA"_s.arg(vendedorCasa)});
}
