// Collection delinquency report (stores and cities by collection area) and
// management delinquency report (receipts beside the booklet portfolio).
#include "InadimplenciaTest.h"
#include "core/FiltroRelatorio.h"
#include "platform/report/Document.h"
#include "receivables/reports/ufrmImpRelatorioInadimplencia.h"
#include "receivables/reports/ufrmImpRelatorioInadimplenciaGeral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

namespace {
// Sets every item one way or the other, so a call replaces the earlier selection and an empty list
// clears it. A text that matches no item is passed over silently; a misspelt store shows up only
// as a missing row.
void marcaLista(QListWidget* clb, const QStringList& textos) {
    for (int i = 0; i < clb->count(); ++i)
        clb->item(i)->setCheckState(textos.contains(clb->item(i)->text()) ? Qt::Checked
                                                                          : Qt::Unchecked);
}
// Same rule as marcaLista, for top-level entries matched on their first column.
void marcaArvore(QTreeWidget* lsv, const QStringList& textos) {
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        lsv->topLevelItem(i)->setCheckState(
                0, textos.contains(lsv->topLevelItem(i)->text(0)) ? Qt::Checked : Qt::Unchecked);
}
} // namespace

// Adds to the base fixture what the collection report needs: a store without sales, a paid card
// instalment and three collection areas. Tests show the form, mark stores and areas, call Prepara
// and then read its two queries, one by store and one by city within area. The management fixture
// further down builds on the same data, so a change here moves the figures of both reports.
class InadimplenciaCobranca : public InadimplenciaTest {
protected:
    void SetUp() override {
        // Stores, customers and sales used below come from the base, so it has to run first.
        InadimplenciaTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function. Without this check the
        // inserts below would run with ids that were never set.
        if (HasFatalFailure()) return;
        // Has nothing billed and no portfolio, which gives the tests a store whose amounts are
        // blank or zero.
        lojaNova = criaLoja(QStringLiteral("LOJA NOVA"), sul, true);
        // A card instalment of LOJA SUL already paid: billed, not portfolio.
        const int pago = parcela(s10, QDate(2026, 3, 21), QStringLiteral("25.00"));
        // The instalment is moved to the card before it is paid. Its 25.00 then shows as
        // vlFaturado of LOJA SUL and stays out of vlCarteira.
        exec(QStringLiteral("UPDATE tbgFatura SET idFormaPagamento = :f WHERE idFatura = :i"),
             {{QStringLiteral("f"), cartao}, {QStringLiteral("i"), pago}});
        paga(pago, QStringLiteral("25.00"));
        // Two areas share the same store and city on purpose, so that BRASILIA appears once under
        // each in the city rows.
        areaNorte = area(QStringLiteral("AREA NORTE"), ana, false, loja, brasilia);
        areaCentro = area(QStringLiteral("AREA CENTRO"), ana, false, loja, brasilia);
        callSul = area(QStringLiteral("CALL SUL"), beto, true, lojaSul, formosa);
    }
    // Creates an area with its person in charge and links it to one store and one city. The call
    // flag decides which of the form's two area lists shows it. Returns the new id, so that a test
    // can change the links later.
    int area(const QString& nome, int responsavel, bool call, int idLoja, int idCidade) {
        const int id = scalar(QStringLiteral("INSERT INTO finArea (nmArea, idFuncionario, "
                                             "flCallCenter) VALUES (:n, :f, :c) RETURNING idArea"),
                              {{QStringLiteral("n"), nome},
                               {QStringLiteral("f"), responsavel},
                               {QStringLiteral("c"), call ? 1 : 0}})
                               .toInt();
        exec(QStringLiteral(
                     "INSERT INTO finAreaCidade (idArea, idLoja, idCidade) VALUES (:a, :l, :c)"),
             {{QStringLiteral("a"), id},
              {QStringLiteral("l"), idLoja},
              {QStringLiteral("c"), idCidade}});
        return id;
    }
    // Shows the form before marking, as the items must exist to be checked. Any store not named
    // ends up unchecked.
    void abre(TfrmImpRelatorioInadimplencia& f, const QStringList& lojas) {
        f.show();
        marcaLista(f.Filtro->Lojas->clb, lojas);
    }
    // Order of the values in the expected store rows. A null leaves nothing between two bars, so
    // "LOJA NOVA|||||" is a store with five empty amounts.
    const QStringList colunasLoja{QStringLiteral("nmLoja"),     QStringLiteral("vlFaturado"),
                                  QStringLiteral("vlCarteira"), QStringLiteral("vlVencido"),
                                  QStringLiteral("vlAVencer"),  QStringLiteral("prcAtraso")};
    const QStringList colunasCidade{QStringLiteral("nmArea"),    QStringLiteral("nmUsuario"),
                                    QStringLiteral("nmCidade"),  QStringLiteral("vlCarteira"),
                                    QStringLiteral("vlVencido"), QStringLiteral("vlAVencer"),
                                    QStringLiteral("prcAtraso")};
    int lojaNova = 0, areaNorte = 0, areaCentro = 0, callSul = 0;
};

// Compares the store ranking under different base dates, orders and areas. In each filled row
// vlVencido and vlAVencer add up to vlCarteira, and prcAtraso is vlVencido over vlCarteira.
TEST_F(InadimplenciaCobranca, StoreRowsPerFilter) {
    const QStringList todas{QStringLiteral("LOJA NOVA"), QStringLiteral("LOJA RECEBER"),
                            QStringLiteral("LOJA SUL")};
    // ordem is the index in cmbOrdem: 1 puts the highest rate first, 0 the lowest.
    struct Caso {
        const char* nome;
        QString base;
        int ordem;
        QStringList areas, areasCall;
        QStringList linhas;
    };
    // LOJA SUL at 25/03 has 170.00 of 240.00 overdue, or 70.83%, just above the 240.00 of 340.00,
    // or 70.59%, of LOJA RECEBER. At 01/03 the portfolios are the same but only 90.00 and 200.00
    // are overdue, giving 37.50% and 58.82%, so the two change places. An area filter blanks the
    // amounts of the other stores without removing their rows.
    const Caso casos[] = {
            {"due on the base date is overdue; settled sales and paid booklets count nowhere; "
             "highest rate first",
             "25/03/2026",
             1,
             {},
             {},
             {"LOJA SUL|25.00|240.00|170.00|70.00|70.83",
              "LOJA RECEBER||340.00|240.00|100.00|70.59", "LOJA NOVA|||||"}},
            {"ascending: a store without portfolio has no rate and comes first",
             "25/03/2026",
             0,
             {},
             {},
             {"LOJA NOVA|||||", "LOJA RECEBER||340.00|240.00|100.00|70.59",
              "LOJA SUL|25.00|240.00|170.00|70.00|70.83"}},
            {"an earlier base date",
             "01/03/2026",
             1,
             {},
             {},
             {"LOJA RECEBER||340.00|200.00|140.00|58.82",
              "LOJA SUL|25.00|240.00|90.00|150.00|37.50", "LOJA NOVA|||||"}},
            {"a collection area keeps the instalments of its stores",
             "25/03/2026",
             1,
             {QStringLiteral("AREA NORTE")},
             {},
             {"LOJA RECEBER||340.00|240.00|100.00|70.59", "LOJA NOVA|||||", "LOJA SUL|||||"}},
            {"a call-centre area",
             "25/03/2026",
             1,
             {},
             {QStringLiteral("CALL SUL")},
             {"LOJA SUL|25.00|240.00|170.00|70.00|70.83", "LOJA NOVA|||||", "LOJA RECEBER|||||"}},
    };
    for (const Caso& c : casos) {
        TfrmImpRelatorioInadimplencia f;
        abre(f, todas);
        f.EdtBase->setText(c.base);
        f.cmbOrdem->setCurrentIndex(c.ordem);
        // Both trees are set in every case; an empty list means no area is marked, and then no
        // store is filtered out.
        marcaArvore(f.lsvAreas, c.areas);
        marcaArvore(f.lsvAreaCall, c.areasCall);
        // Prepara fills the queries, so a refusal ends the test here instead of comparing rows
        // that were not loaded.
        ASSERT_TRUE(f.Prepara()) << c.nome;
        EXPECT_EQ(linhas(*f.qry, colunasLoja), c.linhas) << c.nome;
    }
}

TEST_F(InadimplenciaCobranca, ASaleWithoutBandStillCounts) {
    exec(QStringLiteral("UPDATE tbgVenda SET idStatusAdimplencia = NULL WHERE idVenda = :v"),
         {{QStringLiteral("v"), s2}});
    TfrmImpRelatorioInadimplencia f;
    abre(f, {QStringLiteral("LOJA RECEBER")});
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(*f.qry, colunasLoja), QStringList{"LOJA RECEBER||340.00|240.00|100.00|70.59"});
}

// Reads the second query, by area and city. A city linked to two areas is repeated in full under
// each, so adding these rows would count BRASILIA twice.
TEST_F(InadimplenciaCobranca, CityRowsPerLinkedArea) {
    TfrmImpRelatorioInadimplencia f;
    abre(f, {QStringLiteral("LOJA RECEBER"), QStringLiteral("LOJA SUL")});
    ASSERT_TRUE(f.Prepara());
    // The customer without address belongs to no city; Brasília is linked to two areas.
    EXPECT_EQ(linhas(*f.qryRelatorioCidade, colunasCidade),
              (QStringList{"AREA CENTRO|ANA|BRASILIA|410.00|240.00|170.00|58.54",
                           "AREA NORTE|ANA|BRASILIA|410.00|240.00|170.00|58.54",
                           "CALL SUL|BETO|FORMOSA|90.00|90.00||100.00"}));

    // A city linked to no area comes first; the area filter acts on the stores' areas.
    exec(QStringLiteral("DELETE FROM finAreaCidade WHERE idArea = :a"),
         {{QStringLiteral("a"), callSul}});
    // The area keeps its store but has no city any more. It can still filter by store, while
    // FORMOSA loses its area and its person in charge.
    exec(QStringLiteral("INSERT INTO finAreaCidade (idArea, idLoja) VALUES (:a, :l)"),
         {{QStringLiteral("a"), callSul}, {QStringLiteral("l"), lojaSul}});
    marcaArvore(f.lsvAreaCall, {QStringLiteral("CALL SUL")});
    ASSERT_TRUE(f.Prepara());
    // Only instalments of LOJA SUL remain. BRASILIA drops from 410.00 to 70.00, none of it
    // overdue, so both the overdue amount and the rate are blank.
    EXPECT_EQ(
            linhas(*f.qryRelatorioCidade, colunasCidade),
            (QStringList{"||FORMOSA|90.00|90.00||100.00", "AREA CENTRO|ANA|BRASILIA|70.00||70.00|",
                         "AREA NORTE|ANA|BRASILIA|70.00||70.00|"}));
}

// Goes through the refusals in the order the form checks them, then prints. Stores come before the
// base date: with no store marked, that message is the one shown.
TEST_F(InadimplenciaCobranca, ChecksAndReport) {
    TfrmImpRelatorioInadimplencia f;
    f.show();
    EXPECT_EQ(f.EdtBase->text(), QStringLiteral("25/03/2026"));
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 3) << "the user's stores only";
    EXPECT_EQ(f.lsvAreas->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvAreaCall->topLevelItemCount(), 1);
    // The second column joins the login and the name of the person in charge.
    EXPECT_EQ(f.lsvAreaCall->topLevelItem(0)->text(1), QStringLiteral("beto - BETO"));

    dialogs->answer(mrOk, QStringLiteral("Informe ao menos uma loja!"));
    f.btnVisualizarClick();
    marcaLista(f.Filtro->Lojas->clb, {QStringLiteral("LOJA SUL"), QStringLiteral("LOJA RECEBER")});
    // Well formed but not a real day, so checking the shape of the text alone would let it
    // through.
    f.EdtBase->setText(QStringLiteral("32/03/2026"));
    dialogs->answer(mrOk, QStringLiteral("Verifique a data base para a consulta!"));
    f.btnVisualizarClick();
    // One message per click, which shows that each refusal stopped the report before anything else
    // was asked.
    EXPECT_EQ(dialogs->texts(), (QStringList{"Informe ao menos uma loja!",
                                             "Verifique a data base para a consulta!"}));

    f.EdtBase->setText(QStringLiteral("25/03/2026"));
    // The preview is modal and opens inside the click, so its handler has to be registered
    // beforehand.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrOk; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.prepare();
    // The first page ranks the stores and the second lists the areas; both are indexed below.
    ASSERT_EQ(doc.pages.size(), 2u);
    const report::Page& lojas = doc.pages[0];
    QStringList classif, atraso;
    for (const report::Item* i : lojas.findAll(QStringLiteral("classif"))) classif << i->text;
    for (const report::Item* i : lojas.findAll(QStringLiteral("prcAtraso"))) atraso << i->text;
    EXPECT_EQ(classif, (QStringList{"1º", "2º"}));
    // 70.83 and 70.59 both round to 71, so the order of the stores cannot be read from this
    // column.
    EXPECT_EQ(atraso, (QStringList{"71 %", "71 %"}));
    // The total divides the summed amounts, (170 + 240) / (240 + 340), and does not average the
    // rates of the stores.
    EXPECT_EQ(lojas.find(QStringLiteral("totalAtraso"))->text, QStringLiteral("71 %"))
            << "410 of 580";
    EXPECT_EQ(lojas.find(QStringLiteral("periodo"))->text,
              QStringLiteral("VENCIDO ATÉ: 25/03/2026"));
    // Names follow the order of the store list, not the ranking, where LOJA SUL comes first.
    EXPECT_EQ(lojas.find(QStringLiteral("visualiza"))->text,
              QStringLiteral("VISUALIZANDO: LOJA RECEBER, LOJA SUL"));
    QStringList areas;
    for (const report::Item* i : doc.pages[1].findAll(QStringLiteral("area"))) areas << i->text;
    EXPECT_EQ(areas, (QStringList{"AREA CENTRO - ANA", "AREA NORTE - ANA", "CALL SUL - BETO"}));
}

// Extends the collection data with what the management report sets beside the portfolio: payment
// lines of several forms and a duplicata. Receipts depend on the period and the portfolio on the
// base date, so the tests can move one and watch the other stay still.
class InadimplenciaGestao : public InadimplenciaCobranca {
protected:
    void SetUp() override {
        InadimplenciaCobranca::SetUp();
        if (HasFatalFailure()) return;
        const int financeira = forma(QStringLiteral("FINANCEIRA"), 3);
        const int cartaoCarne = forma(QStringLiteral("CARTÃO CARNÊ"), 2);
        // Has no WHERE clause, so it covers the forms from the base fixture as well as the two
        // just created.
        exec(QStringLiteral("UPDATE finFormaPagamento SET flContabilizaCaixa = 1"));
        exec(QStringLiteral(
                     "UPDATE finFormaPagamento SET flEmiteCarne = 1 WHERE idFormaPagamento = :f"),
             {{QStringLiteral("f"), cartaoCarne}});
        // Lines chosen to fall on either side of the filters. The 30.00 of February counts only
        // when the period is moved, and the 50.00 lies on the last day of the default one. The
        // booklet line of s1 and the 120.00 of s9 add to no receipt column in the expected rows.
        linhaPagamento(s1, carne, 3, "100.00", QDate(2026, 3, 2));
        linhaPagamento(s1, dinheiro, 1, "30.00", QDate(2026, 2, 15));
        linhaPagamento(s6, dinheiro, 1, "50.00", QDate(2026, 3, 25));
        linhaPagamento(s9, dinheiro, 1, "120.00", QDate(2026, 3, 18));
        // Two instalments of 45.50 make 91.00, and with the 10.00 of the next line they give the
        // 101.00 of vlCartao for LOJA SUL.
        linhaPagamento(s3, cartao, 2, "45.50", QDate(2026, 3, 10));
        linhaPagamento(s4, cartaoCarne, 1, "10.00", QDate(2026, 3, 12));
        linhaPagamento(s10, financeira, 1, "200.00", QDate(2026, 3, 21));
        // A duplicata of LOJA SUL due on the default base date (to come).
        const int d = scalar(QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, "
                                            "idPessoa, idLoja) "
                                            "VALUES (nextval('sq_cdduplicata'), :d, :p, :l) "
                                            "RETURNING idDuplicata"),
                             {{QStringLiteral("d"), Agora},
                              {QStringLiteral("p"), c3},
                              {QStringLiteral("l"), lojaSul}})
                              .toInt();
        // Raises the portfolio of LOJA SUL from the 240.00 of the collection report to 300.00.
        fatura(0, d, QStringLiteral("1"), QDate(2026, 3, 5), QStringLiteral("60.00"));
    }
    // valor is the amount of one instalment, not of the whole line. The time is set to 15:00 so
    // that a line on the last day of the period is lost if the end date is compared as midnight.
    void linhaPagamento(int venda, int formaPagamento, int qt, const char* valor,
                        const QDate& registro) {
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela, dtRegistro) "
                            "VALUES (:v, :f, :q, :p, :r)"),
             {{QStringLiteral("v"), venda},
              {QStringLiteral("f"), formaPagamento},
              {QStringLiteral("q"), qt},
              {QStringLiteral("p"), QString::fromLatin1(valor)},
              {QStringLiteral("r"), QDateTime(registro, QTime(15, 0))}});
    }
    // Order of the values in the expected rows. vlSoma is the sum of vlAvista, vlFinanceira,
    // vlCartao and vlCarteira; prcAtraso is measured against it, not against the portfolio as in
    // the collection report.
    const QStringList colunas{QStringLiteral("nmLoja"),    QStringLiteral("vlSoma"),
                              QStringLiteral("vlAvista"),  QStringLiteral("vlFinanceira"),
                              QStringLiteral("vlCartao"),  QStringLiteral("vlCarteira"),
                              QStringLiteral("vlVencido"), QStringLiteral("vlAVencer"),
                              QStringLiteral("prcAtraso")};
};

// Shows which filter moves which columns: the period changes the receipts, the base date changes
// the split between overdue and to come.
TEST_F(InadimplenciaGestao, ReceiptsBesideThePortfolioPerStore) {
    // A null date means the form keeps its own default for that field.
    struct Caso {
        const char* nome;
        QDate inicio, fim, base;
        int ordem;
        QStringList linhas;
    };
    // For LOJA SUL, 200.00 + 101.00 + 300.00 = 601.00 and 90.00 / 601.00 = 14.98%. What falls due
    // on the base date is still to come here: the 60.00 of 05/03 is not in the 90.00. That is why
    // the later case uses 26/03, where 170.00 + 60.00 = 230.00 is overdue. Unlike the collection
    // report, a store with nothing shows zeros instead of blanks.
    const Caso casos[] = {
            {"defaults: the month, base date twenty days back; a store with nothing is a row of "
             "zeros",
             {},
             {},
             {},
             1,
             {"LOJA RECEBER|390.00|50.00|0.00|0.00|340.00|200.00|140.00|51.28",
              "LOJA SUL|601.00|0.00|200.00|101.00|300.00|90.00|210.00|14.98",
              "LOJA NOVA|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"}},
            {"ascending",
             {},
             {},
             {},
             0,
             {"LOJA NOVA|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
              "LOJA SUL|601.00|0.00|200.00|101.00|300.00|90.00|210.00|14.98",
              "LOJA RECEBER|390.00|50.00|0.00|0.00|340.00|200.00|140.00|51.28"}},
            {"another period changes only the receipts",
             QDate(2026, 2, 1),
             QDate(2026, 2, 28),
             {},
             1,
             {"LOJA RECEBER|370.00|30.00|0.00|0.00|340.00|200.00|140.00|54.05",
              "LOJA SUL|300.00|0.00|0.00|0.00|300.00|90.00|210.00|30.00",
              "LOJA NOVA|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"}},
            {"a later base date",
             {},
             {},
             QDate(2026, 3, 26),
             1,
             {"LOJA RECEBER|390.00|50.00|0.00|0.00|340.00|240.00|100.00|61.54",
              "LOJA SUL|601.00|0.00|200.00|101.00|300.00|230.00|70.00|38.27",
              "LOJA NOVA|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"}},
    };
    for (const Caso& c : casos) {
        TfrmImpRelatorioInadimplenciaGeral f;
        f.show();
        // Twenty days before 25/03/2026, checked before a case can change it.
        EXPECT_EQ(f.dtpDataBase->date(), QDate(2026, 3, 5));
        marcaLista(f.Filtro->Lojas->clb, {QStringLiteral("LOJA RECEBER"),
                                          QStringLiteral("LOJA SUL"), QStringLiteral("LOJA NOVA")});
        // An invalid QDate marks a field the case does not set, so it must not reach the form.
        if (c.inicio.isValid()) f.dtpIni->setDate(c.inicio);
        if (c.fim.isValid()) f.dtpFim->setDate(c.fim);
        if (c.base.isValid()) f.dtpDataBase->setDate(c.base);
        f.cmbOrdem->setCurrentIndex(c.ordem);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        EXPECT_EQ(linhas(*f.qry, colunas), c.linhas) << c.nome;
    }
}

// Unlike the collection ranking, the management figures count only sales whose band is known: a sale
// still waiting for its band is left out of every amount rather than guessed into one.
TEST_F(InadimplenciaGestao, ASaleWithoutBandCountsNowhere) {
    // Sale s2 takes its 100.00 out of both the portfolio and the overdue amount: 340.00 becomes
    // 240.00 and 200.00 becomes 100.00. The sum falls to 50.00 + 240.00 = 290.00, and 100.00 /
    // 290.00 is 34.48%.
    exec(QStringLiteral("UPDATE tbgVenda SET idStatusAdimplencia = NULL WHERE idVenda = :v"),
         {{QStringLiteral("v"), s2}});
    TfrmImpRelatorioInadimplenciaGeral f;
    f.show();
    marcaLista(f.Filtro->Lojas->clb, {QStringLiteral("LOJA RECEBER")});
    f.cmbOrdem->setCurrentIndex(1);
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(*f.qry, colunas),
              QStringList{"LOJA RECEBER|290.00|50.00|0.00|0.00|240.00|100.00|140.00|34.48"});
}

// Covers the missing store, the wording of the period and the printed totals.
TEST_F(InadimplenciaGestao, ChecksPeriodTextAndReport) {
    TfrmImpRelatorioInadimplenciaGeral f;
    f.show();
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 3);
    dialogs->answer(mrOk, QStringLiteral("Informe ao menos uma loja!"));
    f.btnVisualizarClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Informe ao menos uma loja!")));

    EXPECT_EQ(f.Periodo(), QStringLiteral("01/03/2026 a 25/03/2026"));
    f.dtpIni->setDate(QDate(2026, 3, 25));
    // When both ends fall on the same day, the text names it once.
    EXPECT_EQ(f.Periodo(), QStringLiteral("25/03/2026"));
    // The first of the month is put back because the report below prints the period and sums its
    // receipts.
    f.dtpIni->setDate(QDate(2026, 3, 1));

    marcaLista(f.Filtro->Lojas->clb, {QStringLiteral("LOJA RECEBER"), QStringLiteral("LOJA SUL")});
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrOk; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& p = doc.pages[0];
    // 390.00 + 601.00, the vlSoma of the two marked stores.
    EXPECT_EQ(p.find(QStringLiteral("total_vlSoma"))->text, QStringLiteral("991,00"));
    // The rate comes from the totals: 200.00 + 90.00 overdue over 991.00 is 29.26%.
    EXPECT_EQ(p.find(QStringLiteral("totalAtraso"))->text, QStringLiteral("29 %")) << "290 of 991";
    EXPECT_EQ(p.find(QStringLiteral("periodo"))->text,
              QStringLiteral("PERÍODO: 01/03/2026 a 25/03/2026"));
    QStringList atraso;
    for (const report::Item* i : p.findAll(QStringLiteral("prcAtraso"))) atraso << i->text;
    // 51.28 and 14.98 rounded to whole numbers. cmbOrdem is not touched in this test, so the
    // highest rate coming first also fixes the default order.
    EXPECT_EQ(atraso, (QStringList{"51 %", "15 %"}));
}
