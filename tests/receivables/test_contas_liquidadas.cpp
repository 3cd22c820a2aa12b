// Settled receivables: the three branches (duplicatas, sales dated by their
// payment, sales dated by their payment line), the interest by the store's
// rule to the payment day and the posted discount, the method's fee, the
// filters, and the pages shown.
#include "ContasReceberTest.h"
#include "receivables/reports/ContasReceber.h"
#include "receivables/reports/ufrmImpContasLiquidadas.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The expected rows are these columns joined by bars, so their order is fixed by this list.
// vlSubTotal is vlFatura + vlMulta - vlDesconto - vlReter and does not use vlPago: FABIO's row
// gives 80.00 + 0.00 - 1.00 - 0.00 = 79.00, though 82.20 was paid.
const QStringList ColunasLiquidadas{
        QStringLiteral("nmCidade"),   QStringLiteral("nmBairro"),      QStringLiteral("nmPessoa"),
        QStringLiteral("Tipo"),       QStringLiteral("cdReferencia"),  QStringLiteral("qtDias"),
        QStringLiteral("vlFatura"),   QStringLiteral("vlMulta"),       QStringLiteral("vlDesconto"),
        QStringLiteral("vlReter"),    QStringLiteral("vlPago"),        QStringLiteral("vlSubTotal"),
        QStringLiteral("nmVendedor"), QStringLiteral("cdCompetencia"), QStringLiteral("nmUnidade")};

} // namespace

// Besides the book: s11, a sale of LOJA SUL to FABIO (no address) without a
// seller, its instalment of 10/02 paid today with 3.20 interest and 1.00
// discount posted; s12, a sale of LOJA RECEBER to CARLA by BETO paid by card
// in 3 instalments of 100 (fee 4.5% for 3), the card's payment line
// registered on 28/02; s9 sold by unit U1.
class ContasLiquidadas : public ContasReceberTest {
protected:
    void SetUp() override {
        ContasReceberTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts below would run on ids that may never have been filled.
        if (HasFatalFailure()) return;
        // Seller 0 means none and is reported as N/D. The instalment is sold at lojaSul but
        // settled at loja, which separates the two stores: the row is found by filtering on
        // lojaSul, and its interest follows lojaSul's rule. The posted amounts agree with each
        // other, 80.00 + 3.20 - 1.00 = 82.20.
        s11 = vendaEm(QDate(2026, 2, 1), lojaSul, c4, 0);
        // Paid as the ledger holds an older posting (interest and discount as
        // they were charged then; the store has no interest rule today).
        exec(QStringLiteral("UPDATE tbgFatura SET idFormaPagamentoBaixa = :m, dtPago = :d, vlJuros "
                            "= 3.20, vlDesconto = 1.00, vlPago = 82.20, "
                            "idUsuario = :u, idLojaBaixa = :l WHERE idFatura = :f"),
             {{QStringLiteral("m"), dinheiro},
              {QStringLiteral("d"), Agora},
              {QStringLiteral("u"), Local->idUsuario},
              {QStringLiteral("l"), loja},
              {QStringLiteral("f"), parcela(s11, QDate(2026, 2, 10), QStringLiteral("80.00"))}});

        exec(QStringLiteral("UPDATE finFormaPagamento SET flParcelamentoAvista = 1 WHERE "
                            "idFormaPagamento = :f"),
             {{QStringLiteral("f"), cartao}});
        // The fee is found by method and number of instalments. Three matches the qtParcela of the
        // payment line below, so 4.5 % of 100.00 retains 4.50 on each instalment.
        exec(QStringLiteral("INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, "
                            "vlTaxa) VALUES (:f, 3, 4.5)"),
             {{QStringLiteral("f"), cartao}});
        s12 = vendaEm(QDate(2026, 2, 28), loja, c1, beto);
        // The line is registered at 15:00, so a period that starts and ends on 28/02 has to take
        // in the whole of its last day, not just midnight.
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela, dtRegistro) "
                            "VALUES (:v, :f, 3, 100, :d)"),
             {{QStringLiteral("v"), s12},
              {QStringLiteral("f"), cartao},
              {QStringLiteral("d"), QDateTime(QDate(2026, 2, 28), QTime(15, 0))}});
        // The instalments fall due on 25/03, 25/04 and 25/05, yet the report places all three on
        // 28/02, the day of the payment line, with 0 days late.
        for (int i = 1; i <= 3; ++i) {
            const int f = fatura(s12, 0, QStringLiteral("%1/3").arg(i),
                                 QDate(2026, 3, 25).addMonths(i - 1), QStringLiteral("100.00"));
            // fatura is given no payment method, so the card is written to the row afterwards.
            exec(QStringLiteral("UPDATE tbgFatura SET idFormaPagamento = :c WHERE idFatura = :f"),
                 {{QStringLiteral("c"), cartao}, {QStringLiteral("f"), f}});
            paga(f, QStringLiteral("100.00"));
        }
        // RETURNING hands back the generated id, which the unit filter and the update below both
        // need. The name is stored in mixed case and expected in capitals in the rows.
        u1 = scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES "
                                   "(901, 'Unidade Um', :l) RETURNING idUnidade"),
                    {{QStringLiteral("l"), loja}})
                     .toInt();
        // Both instalments of s9 take the unit from their sale. The sales left without one are
        // reported as UNIDADE NÃO INFORMADA and answer to the filter value 0.
        exec(QStringLiteral("UPDATE tbgVenda SET idUnidade = :u WHERE idVenda = :v"),
             {{QStringLiteral("u"), u1}, {QStringLiteral("v"), s9}});
    }

    int s11 = 0, s12 = 0, u1 = 0;
};

// All cases share one database and differ in the filters set on a new form; the defaults cover the
// current day only.
TEST_F(ContasLiquidadas, RowsOfEveryBranchWithPostedFiguresAndFees) {
    // The interest is the store's rule counted to the payment day (LOJA
    // RECEBER: 2 % a month after 5 days; LOJA SUL has no rate), never what
    // was posted: FABIO's 3.20 posted at LOJA SUL shows 0.00, CARLA's 69 days
    // after the grace give 100 x 2 x 69 / 3000 = 4.60.
    const QString fabio =
            QStringLiteral("N/D|N/D|FABIO|VENDA|2|43|80.00|0.00|1.00|0.00|82.20|79.00|N/D|03/"
                           "2026|UNIDADE NÃO INFORMADA");
    const QString carla = QStringLiteral("BRASILIA|CENTRO|CARLA|VENDA|1|74|100.00|4.60|0.00|0.00|"
                                         "100.00|104.60|ana - ANA|03/2026|UNIDADE NÃO INFORMADA");
    // Due 20/02 and paid 25/03 is 33 days, 28 of them past the 5 of grace: 60 x 2 x 28 / 3000 =
    // 1.12, giving a subtotal of 61.12.
    const QString s8 = QStringLiteral("BRASILIA|JARDIM|DANIEL|VENDA|2|33|60.00|1.12|0.00|0.00|60."
                                      "00|61.12|ana - ANA|03/2026|UNIDADE NÃO INFORMADA");
    // A duplicata has no seller, hence N/D. This string hides the fixture's d1, the duplicata's
    // id, for the rest of the test.
    const QString d1 = QStringLiteral(
            "BRASILIA|JARDIM|DANIEL|DUPLICATA|1/2|38|200.00|4.40|0.00|0.00|200.00|204.40|N/D|03/"
            "2026|UNIDADE NÃO INFORMADA");
    // These two sit just past the grace period: 7 days late counts 2 days, 60 x 2 x 2 / 3000 =
    // 0.08, and 6 days late counts one, 0.04.
    const QString s9a = QStringLiteral("BRASILIA|JARDIM|DANIEL|VENDA|3|7|60.00|0.08|0.00|0.00|60."
                                       "00|60.08|ana - ANA|03/2026|UNIDADE UM");
    const QString s9b = QStringLiteral("BRASILIA|JARDIM|DANIEL|VENDA|3|6|60.00|0.04|0.00|0.00|60."
                                       "00|60.04|ana - ANA|03/2026|UNIDADE UM");
    // Builds the row of card instalment i; inside this test the name hides the fixture's cartao,
    // the method id. The competence 02/2026 comes from the payment line, not from the due dates.
    auto cartao = [](int i) {
        return QStringLiteral(
                       "BRASILIA|CENTRO|CARLA|VENDA|%1/3|0|100.00|0.00|0.00|4.50|100.00|95.50|beto "
                       "- BETO|02/2026|UNIDADE NÃO INFORMADA")
                .arg(i);
    };
    auto periodo = [](TfrmImpContasLiquidadas& f, const QString& ini, const QString& fim) {
        f.edtInicio->setText(ini);
        f.edtFinal->setText(fim);
    };
    struct Caso {
        const char* nome;
        std::function<void(TfrmImpContasLiquidadas&)> ajusta;
        QStringList linhas;
    };
    const Caso casos[] = {
            {"today: sales and duplicatas paid today; a sale without street or seller stays; the "
             "card sale is dated by its line",
             [](TfrmImpContasLiquidadas&) {},
             {fabio, carla, s8, d1, s9a, s9b}},
            {"the card's line day: each of its instalments with its share of the fee, in that "
             "competence",
             [&](TfrmImpContasLiquidadas& f) {
                 periodo(f, QStringLiteral("28/02/2026"), QStringLiteral("28/02/2026"));
             },
             {cartao(1), cartao(2), cartao(3)}},
            {"no fee row for that count: nothing retained",
             [&](TfrmImpContasLiquidadas& f) {
                 // With the fee now held for 2 instalments, the sale in 3 finds none and its
                 // subtotal stays at 100.00. The change is not undone, so later cases in this list
                 // must not expect a card fee; they keep to the current day, where the card rows
                 // do not appear.
                 exec(QStringLiteral("UPDATE finTaxaFormaPagamento SET qtParcelas = 2"));
                 periodo(f, QStringLiteral("28/02/2026"), QStringLiteral("28/02/2026"));
             },
             {QString(cartao(1)).replace(QStringLiteral("4.50|100.00|95.50"),
                                         QStringLiteral("0.00|100.00|100.00")),
              QString(cartao(2)).replace(QStringLiteral("4.50|100.00|95.50"),
                                         QStringLiteral("0.00|100.00|100.00")),
              QString(cartao(3)).replace(QStringLiteral("4.50|100.00|95.50"),
                                         QStringLiteral("0.00|100.00|100.00"))}},
            {"one store",
             [this](TfrmImpContasLiquidadas& f) { marca(f.Filtro->Lojas, lojaSul); },
             {fabio}},
            {"only the generic unit: owners without a unit",
             [](TfrmImpContasLiquidadas& f) { marca(f.Filtro->Unidades, 0); },
             {fabio, carla, s8, d1}},
            {"one unit",
             [this](TfrmImpContasLiquidadas& f) { marca(f.Filtro->Unidades, u1); },
             {s9a, s9b}},
            {"a district",
             [this](TfrmImpContasLiquidadas& f) {
                 // The district leaves DANIEL's rows: CARLA lives in CENTRO, and FABIO, having no
                 // address, cannot match a city.
                 marca(f.Endereco->clbCidade, brasilia);
                 marca(f.Endereco->clbBairro, jardim);
             },
             {s8, d1, s9a, s9b}},
            {"a payment method other than the booklet's",
             [this](TfrmImpContasLiquidadas& f) { marca(f.clbFormaPagamento, dinheiro); },
             {}},
    };
    for (const Caso& c : casos) {
        TfrmImpContasLiquidadas f;
        f.show();
        c.ajusta(f);
        // The one case without rows filters on dinheiro. FABIO's instalment was settled with that
        // method and still does not appear, so the filter looks at the instalment's own method,
        // not at the one used to settle it.
        if (c.linhas.isEmpty())
            dialogs->answer(mrOk, QStringLiteral("Nenhum lançamento encontrado!"));
        EXPECT_EQ(f.Prepara(), !c.linhas.isEmpty()) << c.nome;
        if (!c.linhas.isEmpty())
            EXPECT_EQ(texto(linhas(*f.Relatorio, ColunasLiquidadas)), texto(c.linhas)) << c.nome;
        dialogs->verifyConsumed();
    }
}

// The summary datasets hold one record per instalment, sorted for their page; the grouping into
// single lines is left to the report.
TEST_F(ContasLiquidadas, SummariesAreTheRowsInTheirOwnOrder) {
    TfrmImpContasLiquidadas f;
    f.show();
    // Only the start is moved; the end stays on the current day, 25/03. That brings together the
    // three card rows of 28/02 and the six rows paid today.
    f.edtInicio->setText(QStringLiteral("01/02/2026"));
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(*f.ResumoCompetencia, {QStringLiteral("cdCompetencia")}),
              (QStringList{"02/2026", "02/2026", "02/2026", "03/2026", "03/2026", "03/2026",
                           "03/2026", "03/2026", "03/2026"}));
    const QStringList lojas = linhas(*f.ResumoLoja, {QStringLiteral("nmLoja")});
    // This must stop the test on a wrong size, because first() and last() below may not be called
    // on an empty list.
    ASSERT_EQ(lojas.size(), 9);
    // LOJA SUL has a single row among the nine, so finding it at either end shows the sorting by
    // store, whichever direction is used.
    EXPECT_EQ(lojas.count(QStringLiteral("LOJA SUL")), 1);
    EXPECT_TRUE(lojas.first() == QStringLiteral("LOJA SUL") ||
                lojas.last() == QStringLiteral("LOJA SUL"))
            << "by store";
}

TEST_F(ContasLiquidadas, PagesFollowTheBoxesAndOneIsRequired) {
    TfrmImpContasLiquidadas f;
    f.show();
    // With every page box off, the click must be refused before any query runs, which the null
    // Relatorio below confirms.
    for (QCheckBox* c :
         {f.chkDetalhes, f.chkResumoGeral, f.chkVendedor, f.chkFormaPagamento, f.chkCompetencia})
        c->setChecked(false);
    dialogs->answer(mrOk, QStringLiteral("Selececione ao menos uma opção!"));
    f.btnVisualizarClick();
    EXPECT_TRUE(f.chkDetalhes->isChecked());
    EXPECT_FALSE(f.Relatorio) << "nothing ran";

    // The refused click has turned the details box back on, so it must be cleared again for the
    // payment method to be the only choice.
    f.chkDetalhes->setChecked(false);
    f.chkFormaPagamento->setChecked(true);
    QList<bool> visiveis;
    // The visibility of the pages is read while the preview is open, after the click has applied
    // the boxes. The handler has to be in place before the click, and it uses f and visiveis by
    // reference.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&](QDialog&) {
        for (int i = 0; i < f.frxReport.pageCount(); ++i) visiveis << f.frxReport.pageVisible(i);
        const report::Document& doc = f.frxReport.prepare();
        EXPECT_FALSE(doc.pages.empty());
        return mrOk;
    });
    f.btnVisualizarClick();
    // Pages count from 0, and the single payment method box shows two of the six, indexes 3 and 4.
    EXPECT_EQ(visiveis, (QList<bool>{false, false, false, true, true, false}));
    // With nothing typed or marked, the headings state the defaults: the current day as both ends
    // of the period, and all stores.
    EXPECT_EQ(f.frxReport.variableValue(QStringLiteral("PeriodoF")).toText(),
              QStringLiteral("PERÍODO DE: 25/03/2026 A 25/03/2026"));
    EXPECT_EQ(f.frxReport.variableValue(QStringLiteral("LojasF")).toText(),
              QStringLiteral("LOJAS: TODAS AS LOJAS"));
    dialogs->verifyConsumed();
}

// The report is assembled by hand here, without the button or the preview, so that no page box
// hides a page.
TEST_F(ContasLiquidadas, EveryPagePrints) {
    TfrmImpContasLiquidadas f;
    f.show();
    f.edtInicio->setText(QStringLiteral("01/02/2026"));
    ASSERT_TRUE(f.Prepara());
    // The datasets can be handed over only after Prepara, as Relatorio is null until it has run.
    // They are registered under the names the report uses before the template is loaded and
    // prepared.
    f.frxReport.setDataset(QStringLiteral("Relatorio"), f.Relatorio);
    f.frxReport.setDataset(QStringLiteral("ResumoLoja"), f.ResumoLoja);
    f.frxReport.setDataset(QStringLiteral("Resumo"), f.Resumo);
    f.frxReport.setDataset(QStringLiteral("ResumoPagamento"), f.ResumoPagamento);
    f.frxReport.setDataset(QStringLiteral("ResumoPagamentoGeral"), f.ResumoPagamentoGeral);
    f.frxReport.setDataset(QStringLiteral("ResumoCompetencia"), f.ResumoCompetencia);
    TFiltroRelatorio::Carrega(f.frxReport, QStringLiteral("ContasLiquidadas.fr3"), {});
    const report::Document& doc = f.frxReport.prepare();
    QStringList geral, competencias;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            // The grand total adds up the subtotals, not the amounts paid: 79.00 + 104.60 + 61.12
            // + 204.40 + 60.08 + 60.04 = 569.24, plus 3 x 95.50 = 286.50 for the card, is 855.74.
            if (item.name == QLatin1String("totalResumoPagamentoGeralGeral")) geral << item.text;
            if (item.name == QLatin1String("linhaResumoCompetencia")) competencias << item.text;
        }
    // Nine records print as two lines, one per competence, which relies on ResumoCompetencia
    // arriving sorted by that column.
    EXPECT_EQ(competencias, (QStringList{QStringLiteral("02/2026"), QStringLiteral("03/2026")}));
    // 569.24 by booklet with the rule's interest (FABIO's 79.00 among them:
    // LOJA SUL has no rate and his 1.00 discount stays), 286.50 by card after
    // its fee.
    EXPECT_EQ(geral, QStringList{QStringLiteral("855,74")});
}
