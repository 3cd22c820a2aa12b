// Invoices generated from the payment lines of a sale: numbering, due dates,
// values split to the cent, the terminal's fee, automatic settlement and the
// all-or-nothing run.
#include "SalesTest.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "sales/GeraFaturas.h"

namespace {

struct Fatura {
    QString ref;
    QDate vencimento;
    QString valor;
    QString taxa;
    QDate pago;
    int usuario = 0;
    int lojaBaixa = 0;
};

class GeraFaturasTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        // The workstation's user may generate invoices (the login stays "maria").
        logaCom({Faturamento::OpGerarFaturas});
        lojaAtual = loja(QStringLiteral("LOJA CENTRO"));
        lojaVenda = loja(QStringLiteral("LOJA SHOPPING"));
        Local->idLoja = lojaAtual;
        usuarioVenda = criaUsuario(QStringLiteral("JOSE DA VENDA"), QStringLiteral("jose"));
        venda = criaVenda(501);
    }

    int loja(const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgLoja (nmLoja) VALUES (:n) RETURNING idLoja"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }

    int forma(int tipoVenda, bool baixaAutomatica) {
        return scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                     "idTipoVenda, flBaixaAutomatica) "
                                     "VALUES ('FORMA', :t, :b) RETURNING idFormaPagamento"),
                      {{QStringLiteral("t"), tipoVenda},
                       {QStringLiteral("b"), baixaAutomatica ? 1 : 0}})
                .toInt();
    }

    int linha(int idForma, int qt, const QString& vlParcela, const QDate& vencimento,
              double taxa = 0) {
        return scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, "
                                     "idFormaPagamento, qtParcela, vlParcela, "
                                     "dtVencimento, vlTaxaMaquineta) VALUES (:v, :f, :q, :p, :d, "
                                     ":t) RETURNING idVendaFormaPagamento"),
                      {{QStringLiteral("v"), venda},
                       {QStringLiteral("f"), idForma},
                       {QStringLiteral("q"), qt},
                       {QStringLiteral("p"), vlParcela},
                       {QStringLiteral("d"), QDateTime(vencimento, QTime(0, 0))},
                       {QStringLiteral("t"), taxa}})
                .toInt();
    }

    int gera() {
        return Faturamento::GravaFaturas(conn(), venda, usuarioVenda, lojaVenda,
                                         {Local->idUsuario, Local->idLoja, Local->nmLogin});
    }

    static QString dinheiro(const QVariant& v) {
        return v.isNull() ? QString() : Currency::fromVariant(v).toPlainString(2);
    }

    QList<Fatura> faturas() {
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT cdReferencia, dtVencimento, vlFatura, vlFaturaTaxa, dtPago, "
                               "idUsuario, idLojaBaixa, vlPago "
                               "FROM tbgFatura WHERE idVenda = :v ORDER BY idFatura"),
                [&] {
                    db::Params p;
                    p.ParamByName(QStringLiteral("v")).Value = venda;
                    return p;
                }());
        QList<Fatura> out;
        for (int i = 0; i < r.rowCount(); ++i) {
            Fatura f{r.cell(i, 0).toString(),
                     db::parseIsoDateTime(r.cell(i, 1).toString()).date(),
                     dinheiro(r.cell(i, 2)),
                     dinheiro(r.cell(i, 3)),
                     r.cell(i, 4).isNull() ? QDate()
                                           : db::parseIsoDateTime(r.cell(i, 4).toString()).date(),
                     r.cell(i, 5).toInt(),
                     r.cell(i, 6).toInt()};
            if (!r.cell(i, 4).isNull())
                EXPECT_EQ(dinheiro(r.cell(i, 7)), f.valor) << f.ref.toStdString();
            out << f;
        }
        return out;
    }

    int linhasGeradas() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVendaFormaPagamento WHERE idVenda = "
                                     ":v AND flGeradoParcela = 1"),
                      {{QStringLiteral("v"), venda}})
                .toInt();
    }

    int eventos5() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                     "idTipoEvento = 5 "
                                     "AND dsEvento = 'Faturas geradas com sucesso'"),
                      {{QStringLiteral("v"), venda}})
                .toInt();
    }

    int lojaAtual = 0, lojaVenda = 0, usuarioVenda = 0, venda = 0;
};

TEST_F(GeraFaturasTest, CardAndCreditLinesThenALaterLineRenumbersEverything) {
    const int cartao = forma(2, true);
    const int crediario = forma(3, false);
    linha(crediario, 2, QStringLiteral("50"), QDate(2027, 2, 15));
    linha(cartao, 3, QStringLiteral("100"), QDate(2027, 1, 31), 2.5);
    EXPECT_EQ(gera(), 5);

    const int u = Local->idUsuario;
    const QList<Fatura> f = faturas();
    ASSERT_EQ(f.size(), 5);
    const QList<QDate> vencCartao{QDate(2027, 1, 31), QDate(2027, 2, 28), QDate(2027, 3, 31)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i].ref, QStringLiteral("0%1/05").arg(i + 1));
        EXPECT_EQ(f[i].vencimento, vencCartao[i]);
        EXPECT_EQ(f[i].valor, QStringLiteral("100.00"));
        EXPECT_EQ(f[i].taxa, QStringLiteral("97.50"));
        EXPECT_EQ(f[i].pago, vencCartao[i]);
        EXPECT_EQ(f[i].usuario, u);
        EXPECT_EQ(f[i].lojaBaixa, lojaAtual);
    }
    EXPECT_EQ(f[3].ref, QStringLiteral("04/05"));
    EXPECT_EQ(f[3].vencimento, QDate(2027, 2, 15));
    EXPECT_EQ(f[4].ref, QStringLiteral("05/05"));
    EXPECT_EQ(f[4].vencimento, QDate(2027, 3, 15));
    for (int i : {3, 4}) {
        EXPECT_EQ(f[i].valor, QStringLiteral("50.00"));
        EXPECT_TRUE(f[i].taxa.isEmpty());
        EXPECT_FALSE(f[i].pago.isValid());
        EXPECT_EQ(f[i].lojaBaixa, 0);
    }
    EXPECT_EQ(linhasGeradas(), 2);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT dtFaturamento FROM tbgVenda WHERE idVenda = :v"),
                        {{QStringLiteral("v"), venda}})
                         .isNull());

    // A line added later continues the numbering; the lines already generated
    // give no second set of invoices.
    linha(crediario, 1, QStringLiteral("30"), QDate(2027, 4, 10));
    EXPECT_EQ(gera(), 1);
    const QList<Fatura> g = faturas();
    ASSERT_EQ(g.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g[i].ref, QStringLiteral("0%1/06").arg(i + 1));
    EXPECT_EQ(linhasGeradas(), 3);
    EXPECT_EQ(eventos5(), 2);
    // The renumbering is audited in the acting login's name.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM segFaturaBAK WHERE cdOperacao = 'A' AND "
                                    "nmUsuario = 'maria' "
                                    "AND cdReferencia LIKE '%/06'"))
                      .toInt(),
              0);
}

struct CasoLinha {
    const char* nome;
    int tipoVenda;
    bool baixaAutomatica;
    int qt;
    const char* vlParcela;
    double taxa;
    QStringList valores;
    QStringList liquidos; // empty text: no fee
    bool baixaEmNomeDaVenda;
};

class GeraFaturasCasos : public GeraFaturasTest, public ::testing::WithParamInterface<CasoLinha> {};

TEST_P(GeraFaturasCasos, ValuesFeeAndSettlement) {
    const CasoLinha& c = GetParam();
    linha(forma(c.tipoVenda, c.baixaAutomatica), c.qt, QString::fromLatin1(c.vlParcela),
          QDate(2027, 1, 31), c.taxa);
    gera();
    const QList<Fatura> f = faturas();
    ASSERT_EQ(f.size(), c.valores.size());
    for (int i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].valor, c.valores[i]) << i;
        EXPECT_EQ(f[i].taxa, c.liquidos[i]) << i;
        EXPECT_EQ(f[i].pago.isValid(), c.baixaAutomatica);
        if (c.baixaAutomatica) {
            EXPECT_EQ(f[i].usuario, c.baixaEmNomeDaVenda ? usuarioVenda : Local->idUsuario);
            EXPECT_EQ(f[i].lojaBaixa, c.baixaEmNomeDaVenda ? lojaVenda : lojaAtual);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
        Casos, GeraFaturasCasos,
        ::testing::Values(
                CasoLinha{"TotalSplitToTheCent",
                          3,
                          false,
                          3,
                          "33.3333",
                          0,
                          {"33.34", "33.33", "33.33"},
                          {"", "", ""},
                          false},
                CasoLinha{"FeeOfThree", 2, true, 1, "33.33", 3, {"33.33"}, {"32.33"}, false},
                CasoLinha{"NegativeFeeIsNoFee",
                          2,
                          false,
                          2,
                          "10",
                          -1,
                          {"10.00", "10.00"},
                          {"", ""},
                          false},
                CasoLinha{"CashSettledForTheSale", 1, true, 1, "80", 0, {"80.00"}, {""}, true},
                CasoLinha{"NoInstalments", 3, false, 0, "80", 0, {}, {}, false}),
        [](const auto& info) { return std::string(info.param.nome); });

TEST(ReferenciaFatura, AsWideAsTheCount) {
    const struct {
        int n, total;
        const char* ref;
    } casos[] = {{1, 5, "01/05"}, {10, 12, "10/12"}, {5, 100, "005/100"}, {100, 120, "100/120"}};
    for (const auto& c : casos)
        EXPECT_EQ(Faturamento::Referencia(c.n, c.total), QString::fromLatin1(c.ref));
}

TEST_F(GeraFaturasTest, OverNinetyNineInstalmentsKeepWholeReferences) {
    const int crediario = forma(3, false);
    for (int i = 0; i < 10; ++i)
        linha(crediario, 12, QStringLiteral("10"), QDate(2027, 1, 10).addDays(i));
    EXPECT_EQ(gera(), 120);
    const QList<Fatura> f = faturas();
    ASSERT_EQ(f.size(), 120);
    EXPECT_EQ(f[0].ref, QStringLiteral("001/120"));
    EXPECT_EQ(f[99].ref, QStringLiteral("100/120"));
}

TEST_F(GeraFaturasTest, AFailureInTheMiddleLeavesNothing) {
    const int crediario = forma(3, false);
    const int cartao = forma(2, true);
    linha(cartao, 3, QStringLiteral("100"), QDate(2027, 1, 31), 2.5);
    linha(crediario, 2, QStringLiteral("0"),
          QDate(2027, 2, 15)); // not a cent per instalment: refused after the card's
    EXPECT_FALSE(Faturamento::GeraFaturas(venda, usuarioVenda, lojaVenda));
    EXPECT_FALSE(dialogs->shown(QStringLiteral("Faturas Geradas com Sucesso!")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("não chega a R$ 0,01 por parcela")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura")).toInt(), 0);
    EXPECT_EQ(linhasGeradas(), 0);
    EXPECT_EQ(eventos5(), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT dtFaturamento FROM tbgVenda WHERE idVenda = :v"),
                       {{QStringLiteral("v"), venda}})
                        .isNull());
}

// Nothing left to generate (no line, or every line generated already): the
// user is told and nothing is written, no invoicing date and no event.
TEST_F(GeraFaturasTest, NothingToGenerateWritesNothingAndSaysSo) {
    const auto dtFaturamento = [this] {
        return scalar(QStringLiteral("SELECT dtFaturamento FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), venda}});
    };
    EXPECT_FALSE(Faturamento::GeraFaturas(venda, usuarioVenda, lojaVenda));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Não há faturas a gerar")));
    EXPECT_FALSE(dialogs->shown(QStringLiteral("Faturas Geradas com Sucesso!")));
    EXPECT_TRUE(faturas().isEmpty());
    EXPECT_EQ(eventos5(), 0);
    EXPECT_TRUE(dtFaturamento().isNull());

    linha(forma(3, false), 2, QStringLiteral("50"), QDate(2027, 2, 15));
    EXPECT_EQ(gera(), 2);
    const QVariant antes = dtFaturamento();
    setClock(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    dialogs->messages.clear();
    EXPECT_FALSE(Faturamento::GeraFaturas(venda, usuarioVenda, lojaVenda));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Não há faturas a gerar")));
    EXPECT_EQ(faturas().size(), 2);
    EXPECT_EQ(eventos5(), 1) << "no second event 5";
    EXPECT_EQ(dtFaturamento(), antes);
}

// Deleted instalments do not count: once every one is deleted, the sale has
// no invoice for any guard and the lines can be generated again.
TEST_F(GeraFaturasTest, AfterEveryInstalmentIsDeletedTheLinesGenerateAgain) {
    linha(forma(3, false), 2, QStringLiteral("50"), QDate(2027, 2, 15));
    ASSERT_EQ(gera(), 2);
    EXPECT_TRUE(Faturamento::TemFaturas(conn(), venda));
    db::Params daVenda;
    daVenda.ParamByName(QStringLiteral("v")).Value = venda;
    const db::ResultSet ids = conn().execute(
            QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idVenda = :v"), daVenda);
    for (int i = 0; i < ids.rowCount(); ++i) {
        db::StoredProc sp(&conn(), QStringLiteral("SPDtbgFatura3"));
        sp.ParamByName(QStringLiteral("@idFatura")).Value = ids.cell(i, 0);
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin;
        sp.ExecProc();
        ASSERT_EQ(sp.Retorno().toInt(), 1);
        EXPECT_EQ(linhasGeradas(), i + 1 < ids.rowCount() ? 1 : 0)
                << "the lines are free only once the last one is gone";
    }
    EXPECT_FALSE(Faturamento::TemFaturas(conn(), venda));
    EXPECT_EQ(gera(), 2);
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0"),
                   {{QStringLiteral("v"), venda}})
                    .toInt(),
            2);
    EXPECT_TRUE(Faturamento::TemFaturas(conn(), venda));
}

TEST_F(GeraFaturasTest, GeneratingNeedsTheRightWhereTheInvoicesAreWritten) {
    linha(forma(3, false), 2, QStringLiteral("50"), QDate(2027, 2, 15));
    logaCom({});
    EXPECT_ANY_THROW(gera());
    EXPECT_TRUE(faturas().isEmpty());
    EXPECT_EQ(linhasGeradas(), 0);
    EXPECT_EQ(eventos5(), 0);
}

} // namespace

namespace {

// What the shop receives after the terminal's fee is value - value / 100 x
// fee, rounded once to the cent, half away from zero.
TEST_F(GeraFaturasTest, TheFeeNetIsTheWholeExpressionRoundedOnce) {
    const int crediario = forma(3, false);
    struct Caso {
        const char* nome;
        const char* parcela;
        double taxa;
        const char* liquido;
    };
    const Caso casos[] = {
            {"100.20 at 2.5 %: 97.695", "100.20", 2.5, "97.70"},
            {"100.00 at 2.5 %", "100", 2.5, "97.50"},
            {"33.33 at 3 %: 32.3301", "33.33", 3, "32.33"},
            {"0.10 at 5 %: 0.095", "0.10", 5, "0.10"},
            {"no fee", "100", 0, ""},
    };
    int codigo = 600;
    for (const Caso& c : casos) {
        venda = criaVenda(++codigo);
        linha(crediario, 1, QString::fromLatin1(c.parcela), QDate(2027, 1, 31), c.taxa);
        ASSERT_EQ(gera(), 1) << c.nome;
        EXPECT_EQ(faturas().first().taxa, QString::fromLatin1(c.liquido)) << c.nome;
    }
}

} // namespace
