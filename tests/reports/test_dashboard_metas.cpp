// The goals dashboard: each visible store's sales of a month against its
// goals, the totals row, the colours and the chart.
#include "RelatoriosTest.h"
#include "core/ModalResult.h"
#include "reports/metas/Metas.h"
#include "reports/metas/ufrmGrafico.h"
#include "reports/metas/ufrmdashBoardMeta.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// Turns the top-level rows into one string each, with the cells in column order and bars between
// them. A list without rows gives an empty result, which is how the cases without stores and
// totals are compared.
QStringList linhasDashboard(const QTreeWidget* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList celulas;
        for (int c = 0; c < l->columnCount(); ++c) celulas << l->topLevelItem(i)->text(c);
        out << celulas.join(u'|');
    }
    return out;
}

// Writes the bars of a series as label=value. Two fixed decimals make the doubles comparable as
// text: 240 of 290 is 82.7586… and reads 82.76. Series 0 holds the percentages and series 1 the
// amounts.
QStringList barras(const TfrmGrafico& g, int serie) {
    QStringList out;
    for (const auto& [rotulo, valor] : g.Barras(serie))
        out << rotulo + u"="_s + QString::number(valor, 'f', 2);
    return out;
}
} // namespace

// Gives the two visible stores goals chosen around their sales, so that between them they cover a
// goal reached exactly, one missed and one of zero. The expected rows below are shared by the
// tests and have to change together with these figures.
class DashboardMetasTest : public RelatoriosTest {
protected:
    // July 2025: CENTRO sold 90,00 (its cancelled sale does not count),
    // NORTE 150,00 (its deactivated sale does not count); VALE is not the
    // user's. Goals of June are there too and never shown for July.
    void SetUp() override {
        RelatoriosTest::SetUp();
        const int julho = competencia(u"07/2025"_s);
        // Against sales of 90,00 this misses the first goal by 10 %, meets the second exactly and
        // misses the third by 25 %.
        meta(julho, centro, 100, 90, 120);
        // Against 150,00 the first goal is met exactly, the second is missed by 25 %, and the
        // third is 0, which would be a division by zero if the share were computed plainly.
        meta(julho, lojaNorte, 150, 200, 0);
        // Were this store let in, the first goal of the totals would read 260,00 instead of
        // 250,00.
        meta(julho, vale, 10, 10, 10);
        const int junho = competencia(u"06/2025"_s);
        meta(junho, centro, 1, 1, 1);
    }
    int competencia(const QString& cd) {
        return scalar(u"INSERT INTO comMetaCompetencia (cdCompetencia) VALUES (:c) RETURNING idCompetencia"_s,
                      {{u"c"_s, cd}})
                .toInt();
    }
    // The three amounts go to the Standart, Premium and Master columns in that order.
    void meta(int idCompetencia, int idLoja, double s, double p, double m) {
        exec(u"INSERT INTO comMetaCompetenciaLoja (idCompetencia, idLoja, vlMetaStandart, "
             u"vlMetaPremium, vlMetaMaster) "
             "VALUES (:c, :l, :s, :p, :m)"_s,
             {{u"c"_s, idCompetencia}, {u"l"_s, idLoja}, {u"s"_s, s}, {u"p"_s, p}, {u"m"_s, m}});
    }

    // After region, store and sales come the balance, the three goals and the share still missing
    // from each. The balance is measured against the Premium goal: 90 - 90 = 0 here and 150 - 200
    // = -50 for NORTE.
    const QString linhaCentro =
            u"REGIAO NORTE|CENTRO|R$ 90,00|R$ 0,00|R$ 100,00|R$ 90,00|R$ 120,00|10,00|0,00|25,00"_s;
    const QString linhaNorte =
            u"REGIAO SUL|NORTE|R$ 150,00|-R$ 50,00|R$ 150,00|R$ 200,00|R$ 0,00|0,00|25,00|0,00"_s;
    // The shares are worked out from the summed amounts, not from the rows' shares: 10 missing of
    // 250 is 4,00, while averaging 10,00 and 0,00 would give 5,00. Likewise 50 of 290 is 17,24.
    // For Master, 240 exceeds 120 and the missing share stops at 0,00.
    const QString totais =
            u"-|Totais|R$ 240,00|-R$ 50,00|R$ 250,00|R$ 290,00|R$ 120,00|4,00|17,24|0,00"_s;
};

TEST_F(DashboardMetasTest, OpensOnTheServersMonthWithEveryVisibleStoreAndTheTotals) {
    TfrmdashBoardMeta f;
    f.show();
    EXPECT_EQ(f.windowTitle(), u"DashBoard Metas"_s);
    EXPECT_EQ(f.edtCompetencia->text(), u"07/2025"_s);
    EXPECT_EQ(f.Filtro->Regioes->clb->count(), 2);
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 2) << "only the user's stores";
    // No button has been clicked yet, so showing the form must already load the list.
    EXPECT_EQ(linhasDashboard(f.lvLojas), (QStringList{linhaCentro, linhaNorte, totais}));
    // The store's id travels in column 0 under UserRole. The totals row leaves it unset, which
    // keeps it distinguishable from a store.
    EXPECT_EQ(f.lvLojas->topLevelItem(0)->data(0, Qt::UserRole).toInt(), centro);
    EXPECT_FALSE(f.lvLojas->topLevelItem(2)->data(0, Qt::UserRole).isValid())
            << "the totals row has no store";
}

TEST_F(DashboardMetasTest, CellsAreColouredByHowFarEachGoalIs) {
    TfrmdashBoardMeta f;
    f.show();
    // The cases dereference rows 0 to 2, so a shorter list has to end the test here.
    ASSERT_EQ(f.lvLojas->topLevelItemCount(), 3);
    const QColor verde(0, 128, 0), laranja(255, 128, 0), vermelho(Qt::red);
    struct Caso {
        const char* nome;
        int linha, coluna;
        QColor texto, fundo;
        bool negrito;
    };
    // An empty QColor stands for a cell without a colour of its own. The balance sets text,
    // background and bold; the shares set the text colour alone. The totals' Premium share is
    // 17,24, which would be orange in a store's row, so black there proves that the thresholds are
    // skipped.
    const Caso casos[] = {
            {"a balance of 0 is green", 0, TfrmdashBoardMeta::cSaldo, verde, QColor(213, 255, 213),
             true},
            {"a negative balance is red", 1, TfrmdashBoardMeta::cSaldo, vermelho,
             QColor(254, 197, 197), true},
            {"10 % missing is orange", 0, TfrmdashBoardMeta::cPrStandart, laranja, {}, false},
            {"a reached goal is green", 0, TfrmdashBoardMeta::cPrPremium, verde, {}, false},
            {"25 % missing is red", 0, TfrmdashBoardMeta::cPrMaster, vermelho, {}, false},
            {"a goal of 0 is reached", 1, TfrmdashBoardMeta::cPrMaster, verde, {}, false},
            {"amounts keep the list's colours", 1, TfrmdashBoardMeta::cRealizado, {}, {}, false},
            {"totals: black on yellow, never by thresholds", 2, TfrmdashBoardMeta::cSaldo,
             Qt::black, Qt::yellow, true},
            {"totals' shares too", 2, TfrmdashBoardMeta::cPrPremium, Qt::black, Qt::yellow, true},
            {"totals' captions too", 2, TfrmdashBoardMeta::cLoja, Qt::black, Qt::yellow, true},
    };
    for (const Caso& k : casos) {
        const QTreeWidgetItem* it = f.lvLojas->topLevelItem(k.linha);
        const QVariant texto = it->data(k.coluna, Qt::ForegroundRole);
        const QVariant fundo = it->data(k.coluna, Qt::BackgroundRole);
        // An unset role comes back as an invalid QVariant. It is mapped to a default QColor so
        // that it equals the empty colour of the case.
        EXPECT_EQ(texto.isValid() ? texto.value<QBrush>().color() : QColor(), k.texto) << k.nome;
        EXPECT_EQ(fundo.isValid() ? fundo.value<QBrush>().color() : QColor(), k.fundo) << k.nome;
        EXPECT_EQ(it->font(k.coluna).bold(), k.negrito) << k.nome;
    }
}

// Each share is the expression rounded once, half away from zero, and its
// colour follows the figure shown.
TEST(DashboardMetasCalculo, SharesAreRoundedOnceAndColouredAsShown) {
    const QColor verde(0, 128, 0), laranja(255, 128, 0), vermelho(Qt::red);
    struct Caso {
        const char* nome;
        int realizado, meta;
        const char* aAtingir;
        const char* atingido;
        QColor cor;
    };
    // Orange runs up to and including 20,00 missing. For 15,999 of 20,000 the missing share is
    // 20.005, shown as 20,01 and so red; rounding the quotient 0.79995 to 0.8000 first would give
    // 20,00 and orange. The reached share is 79.995, shown as 80,00. Both are rounded from their
    // own expression, so the two need not add up to 100,00.
    const Caso casos[] = {
            {"15,999 of 20,000: 20.005 missing", 15999, 20000, "20,01", "80,00", vermelho},
            {"16,000 of 20,000: exactly 20", 16000, 20000, "20,00", "80,00", laranja},
            {"16,001 of 20,000: 19.995 missing", 16001, 20000, "20,00", "80,01", laranja},
            {"85 %", 85, 100, "15,00", "85,00", laranja},
            {"79 %", 79, 100, "21,00", "79,00", vermelho},
            {"2 of 3", 2, 3, "33,33", "66,67", vermelho},
            {"reached", 100, 100, "0,00", "100,00", verde},
    };
    for (const Caso& k : casos) {
        const metas::TAtingimento a =
                metas::Atingimento(Currency::fromInt(k.realizado), Currency::fromInt(k.meta));
        EXPECT_EQ(metas::TextoPercentual(a.aAtingir), QString::fromLatin1(k.aAtingir)) << k.nome;
        EXPECT_EQ(metas::TextoPercentual(a.atingido), QString::fromLatin1(k.atingido)) << k.nome;
        EXPECT_EQ(metas::EstiloPercentual(a.aAtingir).texto, k.cor) << k.nome;
    }
}

TEST_F(DashboardMetasTest, TickedRegionsAndStoresNarrowTheList) {
    struct Caso {
        const char* nome;
        QStringList regioes, lojas;
        QString competencia;
        QStringList linhas;
    };
    // The totals cover the listed stores, so with CENTRO alone they repeat its figures.
    const QString centroSozinho =
            u"-|Totais|R$ 90,00|R$ 0,00|R$ 100,00|R$ 90,00|R$ 120,00|10,00|0,00|25,00"_s;
    // Regions and stores are combined, not added: NORTE lies in REGIAO SUL, so with REGIAO NORTE
    // ticked nothing matches both. An empty list has no totals row either.
    const Caso casos[] = {
            {"nothing ticked", {}, {}, u"07/2025"_s, {linhaCentro, linhaNorte, totais}},
            {"a region", {u"REGIAO NORTE"_s}, {}, u"07/2025"_s, {linhaCentro, centroSozinho}},
            {"a store", {}, {u"CENTRO"_s}, u"07/2025"_s, {linhaCentro, centroSozinho}},
            {"a store of another region than the ticked one",
             {u"REGIAO NORTE"_s},
             {u"NORTE"_s},
             u"07/2025"_s,
             {}},
            {"a month without goals: no rows and no totals", {}, {}, u"08/2025"_s, {}},
    };
    for (const Caso& k : casos) {
        TfrmdashBoardMeta f;
        f.show();
        for (const QString& r : k.regioes) marca(f.Filtro->Regioes, r);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        f.edtCompetencia->setText(k.competencia);
        // Showing the form has already listed July with nothing ticked. The cases that expect no
        // rows therefore also check that the click clears the old ones.
        QTest::mouseClick(f.btnVisualizar, Qt::LeftButton);
        EXPECT_EQ(linhasDashboard(f.lvLojas), k.linhas) << k.nome;
    }
}

TEST_F(DashboardMetasTest, AnInvalidCompetenceLeavesTheListAsItWas) {
    TfrmdashBoardMeta f;
    f.show();
    // One text has an impossible month and the other a blank one with the year filled in.
    for (const QString& texto : {u"13/2025"_s, u"  /2025"_s}) {
        f.edtCompetencia->setText(texto);
        dialogs->answer(mrOk, u"Informe uma Competência Válida"_s);
        QTest::mouseClick(f.btnVisualizar, Qt::LeftButton);
        // Without this check the test would also pass if the click did nothing, because the list
        // is expected to stay unchanged.
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
        EXPECT_EQ(linhasDashboard(f.lvLojas), (QStringList{linhaCentro, linhaNorte, totais}))
                << texto.toStdString();
    }
}

TEST_F(DashboardMetasTest, TheChartShowsAStoreOrTheTotals) {
    TfrmdashBoardMeta f;
    f.show();
    struct Caso {
        const char* nome;
        int linha;
        QString titulo;
        QStringList porcentagens, valores;
    };
    // The chart shows the share reached, the dashboard the share missing: CENTRO's 90 of 120 is
    // 75.00 here and 25,00 there. The share stops at 100: the totals' 240 of 120 would be 200 but
    // reads 100.00. The percentage labels carry "(%)" for a store and not for the totals.
    const Caso casos[] = {
            {"a store",
             0,
             u"07/2025  |  CENTRO | Realizado: R$ 90,00"_s,
             {u"Standart(%)=90.00"_s, u"Premium(%)=100.00"_s, u"Master(%)=75.00"_s},
             {u"Standart (R$)=100.00"_s, u"Premium (R$)=90.00"_s, u"Master (R$)=120.00"_s}},
            {"the totals",
             2,
             u"07/2025  |  TOTAL GERAL | Realizado: R$ 240,00"_s,
             {u"Standart=96.00"_s, u"Premium=82.76"_s, u"Master=100.00"_s},
             {u"Standart (R$)=250.00"_s, u"Premium (R$)=290.00"_s, u"Master (R$)=120.00"_s}},
    };
    for (const Caso& k : casos) {
        QString titulo;
        QStringList porcentagens, valores;
        // The title and bars are copied out while the chart is open and compared after it has
        // closed. A dialog of another class makes the reference cast throw.
        dialogs->onModal(u"TfrmGrafico"_s, [&](QDialog& d) {
            auto& g = dynamic_cast<TfrmGrafico&>(d);
            titulo = g.pnlTitulo->text();
            porcentagens = barras(g, 0);
            valores = barras(g, 1);
            return int(mrCancel);
        });
        // visualItemRect answers in the viewport's coordinates, so the mouse events go to the
        // viewport and not to the tree itself.
        const QPoint ponto = f.lvLojas->visualItemRect(f.lvLojas->topLevelItem(k.linha)).center();
        // The single click selects the row first, as the start of a real double click does; the
        // chart depends on the selected store.
        QTest::mouseClick(f.lvLojas->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(f.lvLojas->viewport(), Qt::LeftButton, {}, ponto);
        dialogs->verifyConsumed();
        EXPECT_EQ(titulo, k.titulo) << k.nome;
        EXPECT_EQ(porcentagens, k.porcentagens) << k.nome;
        EXPECT_EQ(valores, k.valores) << k.nome;
    }
    f.lvLojas->clearSelection();
    dialogs->answer(mrOk, u"Selecione a Loja para ver o Gráfico"_s);
    // Five pixels above the bottom edge lies below the three rows, so this double click meets no
    // item and cannot select one again. The form must answer with the error instead of opening a
    // chart.
    QTest::mouseDClick(f.lvLojas->viewport(), Qt::LeftButton, {},
                       QPoint(5, f.lvLojas->viewport()->height() - 5));
    dialogs->verifyConsumed();
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
}
