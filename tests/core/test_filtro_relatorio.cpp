// The report filter panel: what is ticked becomes id lists, captions, the
// all-flag and SQL conditions over the stores the form may report on.
#include "IveloTest.h"
#include "core/FiltroRelatorio.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A list with the given captions and ids, ticked where marked.
struct ItemLista {
    const char* texto;
    int id;
    bool marcado;
};

// Builds the same kind of item the panel's lists hold, so SelecaoCheckList can be tested without a
// database or a panel.
void preenche(QListWidget& l, const QList<ItemLista>& itens) {
    for (const ItemLista& i : itens) {
        // Passing the list to the constructor appends the item and makes the list its owner, so
        // nothing is deleted here.
        auto* item = new QListWidgetItem(QString::fromUtf8(i.texto), &l);
        // The id travels in UserRole, apart from the caption.
        item->setData(Qt::UserRole, i.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i.marcado ? Qt::Checked : Qt::Unchecked);
    }
}

TEST(SelecaoFiltro, IdListsCaptionsAndTheAllFlag) {
    struct Caso {
        const char* nome;
        QList<ItemLista> itens;
        // The flag is "1" for all and "2" for a part; both are texts, not numbers.
        QString ids, legenda, flag;
    };
    // Nothing ticked and everything ticked give the same caption and flag "1", but not the same
    // ids: the first gives an empty text, the second "3, 7". Id 0 is a real choice, so ticking it
    // alone gives "0" and flag "2", not an empty selection.
    const Caso casos[] = {
            {"nothing ticked",
             {{"CENTRO", 3, false}, {"NORTE", 7, false}},
             {},
             QStringLiteral("TODAS AS LOJAS"),
             QStringLiteral("1")},
            {"every item ticked",
             {{"CENTRO", 3, true}, {"NORTE", 7, true}},
             QStringLiteral("3, 7"),
             QStringLiteral("TODAS AS LOJAS"),
             QStringLiteral("1")},
            {"some ticked, in list order",
             {{"CENTRO", 3, true}, {"NORTE", 7, false}, {"SUL", 12, true}},
             QStringLiteral("3, 12"),
             QStringLiteral("CENTRO, SUL"),
             QStringLiteral("2")},
            {"the generic item is id 0",
             {{"- LOJA MATRIZ -", 0, true}, {"QUIOSQUE", 9, false}},
             QStringLiteral("0"),
             QStringLiteral("- LOJA MATRIZ -"),
             QStringLiteral("2")},
            {"an empty list", {}, {}, QStringLiteral("TODAS AS LOJAS"), QStringLiteral("1")},
    };
    for (const Caso& c : casos) {
        QListWidget l;
        preenche(l, c.itens);
        const TSelecaoFiltro s = SelecaoCheckList(&l);
        EXPECT_EQ(s.IdLista(), c.ids) << c.nome;
        EXPECT_EQ(s.Legenda(QStringLiteral("TODAS AS LOJAS")), c.legenda) << c.nome;
        EXPECT_EQ(s.FlagTodos(), c.flag) << c.nome;
    }
}

TEST(SelecaoFiltro, ConditionsAreWrittenFromIntegersOnly) {
    // An empty list gives no condition at all, which means no restriction; "IN ()" would be a
    // syntax error on a server.
    EXPECT_EQ(TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idLoja"), {}), QString());
    // The text starts with " AND ", so it can be appended straight after another condition.
    EXPECT_EQ(TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idLoja"), {4, 9}),
              QStringLiteral(" AND V.idLoja IN (4, 9)"));
    // COALESCE turns a missing unit into 0, so the 0 in the list selects those sales. Without it
    // NULL IN (0, 5) is not true and they would drop out.
    EXPECT_EQ(TFiltroRelatorio::CondicaoUnidades(QStringLiteral("V.idUnidade"), {0, 5}),
              QStringLiteral(" AND COALESCE(V.idUnidade, 0) IN (0, 5)"));
    // The end is the day after the last one and is excluded, which takes in every hour of the last
    // day. There is no leading AND, so this condition has to come first in the WHERE.
    EXPECT_EQ(TPeriodo::Condicao(QStringLiteral("V.dtVenda")),
              QStringLiteral("V.dtVenda >= :dtInicio AND V.dtVenda < :dtFimMaisUm"));
}

// Regions Leste (stores Centro and Praia) and Oeste (Serra, and Vale which
// the user may not see); units Quiosque of Centro and Feira of Serra; one
// sale per store and unit.
class FiltroRelatorio : public IveloTest {
protected:
    // The order follows the keys: the login comes before the stores because loja reads
    // Local->idUsuario, and regions, stores and units come before the rows that point to them.
    void SetUp() override {
        IveloTest::SetUp();
        logaCom({});
        leste = regiao("LESTE");
        oeste = regiao("OESTE");
        centro = loja("CENTRO", leste, true);
        praia = loja("PRAIA", leste, true);
        serra = loja("SERRA", oeste, true);
        vale = loja("VALE", oeste, false);
        quiosque = unidade("Quiosque", centro);
        feira = unidade("Feira", serra);
        unidade("Posto", vale);
        // Late in the day on purpose: an upper limit at 00:00 of the last day would lose these
        // sales.
        const QDateTime dia(QDate(2025, 3, 31), QTime(18, 0));
        venda(101, centro, 0, dia);
        venda(102, centro, quiosque, dia);
        venda(103, praia, 0, dia);
        venda(104, serra, feira, dia);
        venda(105, vale, 0, dia);
        // Sales 106 and 107 sit on the edges of March: the first instant after it and the first
        // instant in it.
        venda(106, centro, 0, QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
        venda(107, centro, 0, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    }
    // RETURNING hands back the new id from the same statement, so no second query has to look for
    // the row by name.
    int regiao(const char* nome) {
        return scalar(QStringLiteral(
                              "INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }
    // A row in segUsuarioLoja is what makes the store the user's. With doUsuario false the store
    // exists but stays hidden from the lists that depend on the user.
    int loja(const char* nome, int idRegiao, bool doUsuario) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgLoja (nmLoja, idRegiao, idTipoLoja) "
                                             "VALUES (:n, :r, 1) RETURNING idLoja"),
                              {{QStringLiteral("n"), nome}, {QStringLiteral("r"), idRegiao}})
                               .toInt();
        if (doUsuario)
            exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
                 {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), id}});
        return id;
    }
    int unidade(const char* nome, int idLoja) {
        // Static, so the codes go on rising across the tests of a run and no two units made here
        // share one.
        static int codigo = 0;
        return scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES "
                                     "(:c, :n, :l) RETURNING idUnidade"),
                      {{QStringLiteral("c"), ++codigo},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("l"), idLoja}})
                .toInt();
    }
    // An idUnidade of 0 is stored as NULL, since an empty QVariant binds as null. Sales without a
    // unit are therefore found only through the COALESCE in CondicaoUnidades.
    void venda(int cd, int idLoja, int idUnidade, const QDateTime& quando) {
        exec(QStringLiteral("INSERT INTO tbgVenda (cdVenda, idLoja, idUnidade, dtVenda) VALUES "
                            "(:c, :l, :u, :d)"),
             {{QStringLiteral("c"), cd},
              {QStringLiteral("l"), idLoja},
              {QStringLiteral("u"), idUnidade ? QVariant(idUnidade) : QVariant()},
              {QStringLiteral("d"), quando}});
    }
    // The sales a report built on the panel would read.
    QList<int> vendas(const TFiltroRelatorio& f, const TPeriodo& periodo) {
        db::Query q(DM->ADOConnection1);
        // The period comes first because it brings no AND. Each later part is either empty or
        // starts with " AND ", so they can be joined without checking which ones are there.
        q.SQL.setText(
                QStringLiteral("SELECT V.cdVenda FROM tbgVenda V JOIN tbgLoja L ON L.idLoja = "
                               "V.idLoja WHERE ") +
                TPeriodo::Condicao(QStringLiteral("V.dtVenda")) +
                f.CondicaoLojas(QStringLiteral("V.idLoja")) +
                TFiltroRelatorio::CondicaoIn(QStringLiteral("L.idRegiao"), f.SelecaoRegioes().Ids) +
                TFiltroRelatorio::CondicaoUnidades(QStringLiteral("V.idUnidade"),
                                                   f.SelecaoUnidades().Ids) +
                QStringLiteral(" ORDER BY V.cdVenda"));
        // Vincula fills :dtInicio and :dtFimMaisUm, so it belongs after the text is set and before
        // Open.
        periodo.Vincula(q);
        q.Open();
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("cdVenda")).AsInteger();
        return out;
    }
    static QStringList textos(const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    // Needs exactly one item with the caption as it is shown, in capitals: the unit stored as
    // "Quiosque" is found as "QUIOSQUE". A failed ASSERT returns from this helper only, not from
    // the test that called it.
    static void marca(TListaFiltro* lista, const QString& texto, bool marcado = true) {
        const auto achados = lista->clb->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto.toStdString();
        achados.first()->setCheckState(marcado ? Qt::Checked
                                               : Qt::Unchecked); // as a click on the item does
    }
    // The lists are made first and Monta fills them afterwards, so their items exist only once it
    // has run. The widget must outlive the panel; the tests get this by declaring the widget
    // first, as locals are destroyed in reverse order.
    std::unique_ptr<TFiltroRelatorio> painel(QWidget& w, TFonteLojas fonte) {
        auto f = std::make_unique<TFiltroRelatorio>(fonte, &w);
        f->CriaRegioes(&w);
        f->CriaLojas(&w);
        f->CriaUnidades(&w, QStringLiteral("- LOJA MATRIZ -"));
        f->Monta();
        return f;
    }
    // Ids of the rows made in SetUp, which runs again for each test on a new fixture object.
    int leste = 0, oeste = 0, centro = 0, praia = 0, serra = 0, vale = 0, quiosque = 0, feira = 0;
};

TEST_F(FiltroRelatorio, EachStoreSourceListsItsOwnStores) {
    // Without its assignment PRAIA joins VALE as a store the user doesn't have, so the first two
    // sources must leave out both while Todas lists all four.
    exec(QStringLiteral("DELETE FROM segUsuarioLoja WHERE idLoja = :l"),
         {{QStringLiteral("l"), praia}});
    struct Caso {
        const char* nome;
        TFonteLojas fonte;
        QStringList lojas;
    };
    const Caso casos[] = {{"visible", TFonteLojas::Visiveis, {"CENTRO", "SERRA"}},
                          {"assigned", TFonteLojas::Atribuidas, {"CENTRO", "SERRA"}},
                          {"all", TFonteLojas::Todas, {"CENTRO", "PRAIA", "SERRA", "VALE"}}};
    for (const Caso& c : casos) {
        QWidget w;
        auto f = painel(w, c.fonte);
        EXPECT_EQ(textos(f->Lojas->clb), c.lojas) << c.nome;
    }
    QWidget w;
    auto f = painel(w, TFonteLojas::Atribuidas);
    // LESTE stays although PRAIA was taken away, because CENTRO is still assigned there.
    EXPECT_EQ(textos(f->Regioes->clb), (QStringList{"LESTE", "OESTE"}))
            << "regions of the assigned stores";
}

TEST_F(FiltroRelatorio, TicksBecomeConditionsOverTheListedStoresOnly) {
    struct Caso {
        const char* nome;
        QStringList regioes, lojas, unidades;
        QList<int> vendas;
        QString legenda;
    };
    // At most sales 101 to 104 can appear: 105 belongs to VALE, and 106 and 107 lie outside the
    // single day used. Region OESTE holds SERRA and VALE but gives 104 alone, as VALE isn't
    // listed. The generic unit takes 101 and 103, which have no unit; adding QUIOSQUE brings in
    // 102.
    const Caso casos[] = {
            {"nothing ticked: every store the user may see, never Vale",
             {},
             {},
             {},
             {101, 102, 103, 104},
             "TODAS AS LOJAS"},
            {"every store ticked reads as none",
             {},
             {"CENTRO", "PRAIA", "SERRA"},
             {},
             {101, 102, 103, 104},
             "TODAS AS LOJAS"},
            {"one store", {}, {"PRAIA"}, {}, {103}, "PRAIA"},
            {"a region narrows the stores", {"OESTE"}, {}, {}, {104}, "TODAS AS LOJAS"},
            {"the generic unit selects the sales without a unit",
             {},
             {},
             {"- LOJA MATRIZ -"},
             {101, 103},
             "TODAS AS LOJAS"},
            {"the generic unit with a unit selects both",
             {},
             {},
             {"- LOJA MATRIZ -", "QUIOSQUE"},
             {101, 102, 103},
             "TODAS AS LOJAS"},
    };
    const TPeriodo marco{QDate(2025, 3, 31), QDate(2025, 3, 31)};
    for (const Caso& c : casos) {
        QWidget w;
        auto f = painel(w, TFonteLojas::Visiveis);
        // Ticks are set from the top down. Ticking a region reloads the stores and units, and
        // ticking a store reloads the units, so a tick set lower down first would be lost.
        for (const QString& r : c.regioes) marca(f->Regioes, r);
        for (const QString& l : c.lojas) marca(f->Lojas, l);
        for (const QString& u : c.unidades) marca(f->Unidades, u);
        EXPECT_EQ(vendas(*f, marco), c.vendas) << c.nome;
        EXPECT_EQ(f->LegendaLojas(QStringLiteral("TODAS AS LOJAS")),
                  QString::fromUtf8(c.legenda.toUtf8()))
                << c.nome;
    }
}

TEST_F(FiltroRelatorio, AUserWithoutStoresReportsNothing) {
    exec(QStringLiteral("DELETE FROM segUsuarioLoja"));
    QWidget w;
    auto f = painel(w, TFonteLojas::Visiveis);
    EXPECT_EQ(f->Lojas->clb->count(), 0);
    // Both months cover every sale of the fixture, so the empty result comes from the stores
    // alone. With no store listed CondicaoLojas must still restrict, unlike CondicaoIn, which adds
    // nothing for an empty list and would let all sales through.
    EXPECT_TRUE(vendas(*f, {QDate(2025, 3, 1), QDate(2025, 4, 30)}).isEmpty());
}

// Units come from the stores listed: with none listed there is no unit to
// offer, never the units of every store of the chain (or of the region).
TEST_F(FiltroRelatorio, NoStoreListedOffersNoUnit) {
    // A region with a store the user may not see. Its unit Cais must not turn up in either unit
    // list.
    const int porto = loja("PORTO", regiao("NORTE"), false);
    unidade("Cais", porto);
    struct Caso {
        const char* nome;
        bool semLojas;
        QStringList regioes, unidades, unidadesPagas;
    };
    // The second store list does not follow the regions: it keeps the user's.
    const Caso casos[] = {
            {"a region where the user sees no store",
             false,
             {"NORTE"},
             {"- LOJA MATRIZ -"},
             {"FEIRA", "QUIOSQUE"}},
            {"a user without stores", true, {}, {"- LOJA MATRIZ -"}, {}},
    };
    // Deleting the assignments lasts for the rest of the test, so the case without stores has to
    // stay last.
    for (const Caso& c : casos) {
        if (c.semLojas) exec(QStringLiteral("DELETE FROM segUsuarioLoja"));
        QWidget w;
        TFiltroRelatorio f(TFonteLojas::Visiveis, &w);
        f.CriaRegioes(&w);
        f.CriaLojas(&w);
        f.CriaUnidades(&w, QStringLiteral("- LOJA MATRIZ -"));
        // The inner call makes the second store list and hands it over as the source of the second
        // unit list, which therefore ignores the regions. No generic caption is given, so that
        // list has no "- LOJA MATRIZ -" item and can be completely empty.
        TListaFiltro* pagas = f.CriaOutrasUnidades(
                &w, QStringLiteral("UNIDADE QUE PAGOU"), QStringLiteral("UnidadePaga"),
                f.CriaOutrasLojas(&w, QStringLiteral("LOJA QUE PAGOU"),
                                  QStringLiteral("LojaPaga")));
        f.Monta();
        // Done after Monta, because before it there are no items to tick.
        for (const QString& r : c.regioes) marca(f.Regioes, r);
        EXPECT_EQ(f.Lojas->clb->count(), 0) << c.nome;
        EXPECT_EQ(textos(f.Unidades->clb), c.unidades) << c.nome;
        EXPECT_EQ(textos(pagas->clb), c.unidadesPagas) << c.nome;
    }
}

TEST_F(FiltroRelatorio, ThePeriodHoldsBothWholeDays) {
    QWidget w;
    auto f = painel(w, TFonteLojas::Visiveis);
    marca(f->Lojas, QStringLiteral("CENTRO"));
    // 107 at 00:00 on the first day and 101 and 102 at 18:00 on the last are inside; 106, at 00:00
    // on 1 April, is not.
    EXPECT_EQ(vendas(*f, {QDate(2025, 3, 1), QDate(2025, 3, 31)}), (QList<int>{101, 102, 107}));
    // Equal dates make a period of one day, from 1 April 00:00 up to but not including 2 April
    // 00:00.
    EXPECT_EQ(vendas(*f, {QDate(2025, 4, 1), QDate(2025, 4, 1)}), (QList<int>{106}));
    EXPECT_EQ(TPeriodo({QDate(2025, 3, 1), QDate(2025, 3, 31)}).Texto(),
              QStringLiteral("01/03/2025 a 31/03/2025"));
}

TEST_F(FiltroRelatorio, ASingleClickReloadsTheListsBelowTheAllBoxDoesNot) {
    QWidget w;
    auto f = painel(w, TFonteLojas::Visiveis);
    EXPECT_EQ(textos(f->Unidades->clb), (QStringList{"- LOJA MATRIZ -", "FEIRA", "QUIOSQUE"}))
            << "units of the listed stores";

    // This tick serves as a marker: a reload of the units would clear it.
    marca(f->Unidades, QStringLiteral("FEIRA"));
    // Ticks all three stores in one go. FEIRA still being ticked afterwards shows that the units
    // were not reloaded.
    f->Lojas->chkTodos->click();
    EXPECT_EQ(f->SelecaoLojas().Ids.size(), 3);
    EXPECT_EQ(f->SelecaoUnidades().Textos, QStringList{"FEIRA"})
            << "the all box leaves the units as they were";

    // The second click unticks every store. Without it CENTRO would already be ticked, and setting
    // it again would change nothing and reload nothing.
    f->Lojas->chkTodos->click();
    marca(f->Lojas, QStringLiteral("CENTRO"));
    EXPECT_EQ(textos(f->Unidades->clb), (QStringList{"- LOJA MATRIZ -", "QUIOSQUE"}));
    EXPECT_TRUE(f->SelecaoUnidades().Vazia()) << "a reload starts unticked";

    // The reload passes down two levels: the store list shrinks to SERRA, losing the tick on
    // CENTRO, and the units are then those of SERRA. Posto stays out because its store VALE isn't
    // listed.
    marca(f->Regioes, QStringLiteral("OESTE"));
    EXPECT_EQ(textos(f->Lojas->clb), QStringList{"SERRA"});
    EXPECT_EQ(textos(f->Unidades->clb), (QStringList{"- LOJA MATRIZ -", "FEIRA"}));
}

TEST_F(FiltroRelatorio, ADateThatIsNotOneIsRefusedWithTheFormsMessage) {
    QWidget w;
    struct Caso {
        const char* nome;
        QString texto;
        bool valida;
    };
    const Caso casos[] = {{"a date", QStringLiteral("28/02/2025"), true},
                          {"31 February", QStringLiteral("31/02/2025"), false},
                          {"empty", QString(), false}};
    for (const Caso& c : casos) {
        QLineEdit* e = TFiltroRelatorio::CriaEditData(&w, QStringLiteral("medtDataInicial"));
        e->setText(c.texto);
        // The answer has to be waiting before LeData runs, since the message is shown inside that
        // call. A valid date shows none, so no answer is prepared for it.
        if (!c.valida) dialogs->answer(mrOk, QStringLiteral("Verifique a data inicial!"));
        const auto d = TFiltroRelatorio::LeData(e, QStringLiteral("Verifique a data inicial!"));
        EXPECT_EQ(d.has_value(), c.valida) << c.nome;
    }
    // One message for each of the two refused texts and none for the valid date.
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

TEST(CampoPeriodo, EachDefaultAroundTheServerDate) {
    // A fixed day in a leap year, so the end of the month has to come out as the 29th.
    const QDate hoje(2024, 2, 14);
    // With 14/02/2024 as today, the award month runs from the 26th of the month before to the 25th
    // of this one: 26/01 to 25/02. A year back keeps day and month, giving 14/02/2023.
    const struct {
        const char* nome;
        TPadraoPeriodo padrao;
        TPeriodo esperado;
    } casos[] = {
            {"first of the month to today",
             TPadraoPeriodo::InicioMesAteHoje,
             {QDate(2024, 2, 1), hoje}},
            {"the whole month, leap February",
             TPadraoPeriodo::MesCorrente,
             {QDate(2024, 2, 1), QDate(2024, 2, 29)}},
            {"today", TPadraoPeriodo::Hoje, {hoje, hoje}},
            {"a year back, across the leap day",
             TPadraoPeriodo::UltimoAno,
             {QDate(2023, 2, 14), hoje}},
            {"the award month",
             TPadraoPeriodo::MesPremiacao,
             {QDate(2024, 1, 26), QDate(2024, 2, 25)}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TPeriodo p = TCampoPeriodo::Padrao(c.padrao, hoje);
        EXPECT_EQ(p.Inicio, c.esperado.Inicio);
        EXPECT_EQ(p.Fim, c.esperado.Fim);
    }
    // The award month of January starts in December of the year before.
    EXPECT_EQ(TCampoPeriodo::Padrao(TPadraoPeriodo::MesPremiacao, QDate(2025, 1, 31)).Inicio,
              QDate(2024, 12, 26));
}

TEST_F(FiltroRelatorio, ThePeriodBuilderChecksEachDateWithTheFormsMessage) {
    const struct {
        const char* nome;
        TControlePeriodo controle;
        QString inicio, fim;
        QString mensagem; // empty: the period is read
        const char* foco; // the control that gets the focus after a message
    } casos[] = {
            {"both dates",
             TControlePeriodo::Mascara,
             u"01/03/2025"_s,
             u"31/03/2025"_s,
             {},
             nullptr},
            {"one day", TControlePeriodo::Mascara, u"05/03/2025"_s, u"05/03/2025"_s, {}, nullptr},
            {"start is no date", TControlePeriodo::Mascara, u"31/02/2025"_s, u"31/03/2025"_s,
             u"Verifique a Data Inicial Informada!"_s, "edtInicio"},
            {"start is empty",
             TControlePeriodo::Mascara,
             {},
             u"31/03/2025"_s,
             u"Verifique a Data Inicial Informada!"_s,
             "edtInicio"},
            {"end is no date", TControlePeriodo::Mascara, u"01/03/2025"_s, u"3/03/20"_s,
             u"Verifique a Data Final Informada!"_s, "edtFim"},
            {"pickers always hold a date",
             TControlePeriodo::Seletor,
             u"01/03/2025"_s,
             u"31/03/2025"_s,
             {},
             nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture's dialogs are shared by all cases, so the list is emptied to let each case
        // count its own messages.
        dialogs->messages.clear();
        QWidget w;
        TFiltroRelatorio f(TFonteLojas::Visiveis, &w);
        TDefinicaoPeriodo d;
        d.NomeInicio = u"edtInicio"_s;
        d.NomeFim = u"edtFim"_s;
        d.Controle = c.controle;
        d.MensagemInicio = u"Verifique a Data Inicial Informada!"_s;
        d.MensagemFim = u"Verifique a Data Final Informada!"_s;
        TCampoPeriodo* p = f.CriaPeriodo(&w, d);
        // CriaPeriodo also keeps the field in Periodo, so LePeriodo needs no argument.
        ASSERT_EQ(f.Periodo, p);
        EXPECT_EQ(p->Inicio()->objectName(), u"edtInicio"_s);
        // A text that is no date gives an invalid QDate here. That does no harm, as these values
        // are used only for the pickers and for cases where the period is read.
        const QDate ini = QDate::fromString(c.inicio, u"dd/MM/yyyy"_s),
                    fim = QDate::fromString(c.fim, u"dd/MM/yyyy"_s);
        // A masked field takes raw text, which is how "31/02/2025" or the incomplete "3/03/20"
        // gets in. A picker can only be given dates, so it is filled through Define.
        if (c.controle == TControlePeriodo::Mascara) {
            p->edtInicio->setText(c.inicio);
            p->edtFim->setText(c.fim);
        } else {
            p->Define({ini, fim});
        }
        w.show();
        QApplication::setActiveWindow(&w);
        // focusWidget answers only for an active window, so the window must be shown and active
        // before LePeriodo moves the focus to the wrong field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (!c.mensagem.isEmpty()) dialogs->answer(mrOk, c.mensagem);
        const std::optional<TPeriodo> lido = f.LePeriodo();
        ASSERT_EQ(lido.has_value(), c.mensagem.isEmpty());
        if (lido) {
            EXPECT_EQ(lido->Inicio, ini);
            EXPECT_EQ(lido->Fim, fim);
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages.front().icon, MsgIcon::Error);
            // With no focus at all the name is empty and the comparison fails with a readable
            // message instead of using a null pointer.
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : QString(),
                      QString::fromLatin1(c.foco));
        }
    }
}

TEST_F(FiltroRelatorio, TheDefaultIsShownOnceFromTheServerDate) {
    // Set before Monta, which works out the default from this value and not from the machine's
    // clock.
    Local->dtServidor = QDateTime(QDate(2025, 3, 20), QTime(9, 0));
    QWidget w;
    TFiltroRelatorio f(TFonteLojas::Visiveis, &w);
    // Control and default are left as the definition has them: masked fields, and the first of the
    // month up to today, here 01/03 to 20/03.
    TDefinicaoPeriodo d;
    d.NomeInicio = u"edtInicio"_s;
    d.NomeFim = u"edtFim"_s;
    TCampoPeriodo* p = f.CriaPeriodo(&w, d);
    f.Monta();
    EXPECT_EQ(p->edtInicio->text(), u"01/03/2025"_s);
    EXPECT_EQ(p->edtFim->text(), u"20/03/2025"_s);
    p->edtInicio->setText(u"10/03/2025"_s);
    f.Monta();
    EXPECT_EQ(p->edtInicio->text(), u"10/03/2025"_s) << "a second fill keeps what was typed";
}

TEST_F(FiltroRelatorio, AReportThatNeedsAStoreSaysSoUntilOneIsTicked) {
    QWidget w;
    auto f = painel(w, TFonteLojas::Visiveis);
    // One answer is prepared, for the first ExigeLoja; the second call must not ask anything.
    dialogs->answer(mrOk, u"Selecione ao menos uma loja!"_s);
    EXPECT_FALSE(f->ExigeLoja());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.front().icon, MsgIcon::Information);
    marca(f->Lojas, u"PRAIA"_s);
    EXPECT_TRUE(f->ExigeLoja());
    // The list is not cleared in between, so a count still at 1 shows that the second call was
    // silent.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

} // namespace
