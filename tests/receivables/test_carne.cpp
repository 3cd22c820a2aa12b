// The booklet as the cash desk loads it: the code, and the interest, discount
// and overdue flag the database computes with its own clock.
#include "RecebiveisTest.h"

// The kind counts only when exactly one digit follows the last hyphen: "9-1-2" gives 2, while
// "123-12", "123-" and a text with no hyphen all give -1. A digit such as 7 is returned as read,
// so the caller has to decide which kinds it knows.
TEST(TipoCarne, TheLastHyphenAndDigitGiveTheKind) {
    struct Case {
        const char* codigo;
        int tipo;
    } casos[] = {{"123-1", 1}, {"123-2", 2},   {"123-7", 7}, {"123", -1},
                 {"123-", -1}, {"123-12", -1}, {"", -1},     {"9-1-2", 2}};
    for (const Case& c : casos)
        EXPECT_EQ(recebiveis::RetornaTipoCarne(QString::fromLatin1(c.codigo)), c.tipo) << c.codigo;
}

class Carne : public RecebiveisTest {};

// 150,00 due 10/03 with 10% early-payment discount; the shop charges 2% a
// month after 5 days of grace (grace ends 15/03).
TEST_F(Carne, FiguresFollowTheDueDateAndTheGrace) {
    // Interest is simple and counted from the end of the grace, not from the due date: 150,00 at
    // 2% over 30 days is 0,10 a day, so 16/03 gives 0.10, 25/03 gives 1.00 and 14/04, 30 days on,
    // 3.00. The discount (15.00) holds until the grace ends, still there on 14/03 at 23:00 and
    // gone on 15/03. The overdue flag follows neither and turns true on the due date itself.
    struct Case {
        const char* nome;
        QDateTime agora;
        const char* desconto;
        const char* juros;
        bool vencida;
    } casos[] = {
            {"antes do vencimento", QDateTime(QDate(2026, 3, 9), QTime(10, 0)), "15.00", "0.00",
             false},
            {"no dia do vencimento", QDateTime(QDate(2026, 3, 10), QTime(10, 0)), "15.00", "0.00",
             true},
            {"na carência", QDateTime(QDate(2026, 3, 12), QTime(10, 0)), "15.00", "0.00", true},
            {"véspera do fim da carência", QDateTime(QDate(2026, 3, 14), QTime(23, 0)), "15.00",
             "0.00", true},
            {"no fim da carência: sem desconto, juros zero",
             QDateTime(QDate(2026, 3, 15), QTime(10, 0)), "0.00", "0.00", true},
            {"um dia depois", QDateTime(QDate(2026, 3, 16), QTime(10, 0)), "0.00", "0.10", true},
            {"dez dias depois", QDateTime(QDate(2026, 3, 25), QTime(10, 0)), "0.00", "1.00", true},
            {"trinta dias depois", QDateTime(QDate(2026, 4, 14), QTime(8, 0)), "0.00", "3.00",
             true},
    };
    const int v = venda();
    // One instalment serves all the cases; only the clock moves, so a figure that changes comes
    // from the date alone.
    fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("150.00"), 10);
    for (const Case& c : casos) {
        setClock(c.agora);
        const QList<recebiveis::ParcelaCarne> carne =
                recebiveis::ConsultaCarne(conn(), codigoCarne(v));
        ASSERT_EQ(carne.size(), 1) << c.nome;
        EXPECT_EQ(carne[0].vlDesconto.toPlainString(), QString::fromLatin1(c.desconto)) << c.nome;
        EXPECT_EQ(carne[0].vlMulta.toPlainString(), QString::fromLatin1(c.juros)) << c.nome;
        EXPECT_EQ(carne[0].flFaturaVencida, c.vencida) << c.nome;
        // The agreements read the same figures from the booklet view.
        const db::ResultSet vista = conn().execute(
                QStringLiteral("SELECT vlDescontoCarne, vlMulta FROM vwFaturaCarne WHERE "
                               "idFatura = :f"),
                [&] {
                    db::Params p;
                    p.ParamByName(QStringLiteral("f")).Value = carne[0].idFatura;
                    return p;
                }());
        EXPECT_EQ(Currency::fromVariant(vista.cell(0, 0)), carne[0].vlDesconto) << c.nome;
        EXPECT_EQ(Currency::fromVariant(vista.cell(0, 1)), carne[0].vlMulta) << c.nome;
    }
}

TEST_F(Carne, NoDiscountRateAndNoShopRateGiveZero) {
    const int v = venda();
    fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 30), QStringLiteral("80.00"));
    EXPECT_EQ(recebiveis::ConsultaCarne(conn(), codigoCarne(v)).value(0).vlDesconto, Currency());
    // On 30/05 the instalment due on 30/03 is two months late, well past the grace, so a zero here
    // comes from the rate and not from the date.
    exec(QStringLiteral("UPDATE tbgParametrosEmpresa SET vlJuros = 0"));
    setClock(QDateTime(QDate(2026, 5, 30), QTime(10, 0)));
    EXPECT_EQ(recebiveis::ConsultaCarne(conn(), codigoCarne(v)).value(0).vlMulta, Currency());
}

TEST_F(Carne, BookletListsItsInstalmentsByDueDateWithTheCounts) {
    const int v = venda();
    // 2/2 is stored first, so an order by insertion would fail the test. The open count takes in
    // the overdue instalment: 2 open and 1 overdue are two instalments, not three.
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const QList<recebiveis::ParcelaCarne> carne = recebiveis::ConsultaCarne(conn(), codigoCarne(v));
    ASSERT_EQ(carne.size(), 2);
    EXPECT_EQ(carne[0].idFatura, f1);
    EXPECT_EQ(carne[1].idFatura, f2);
    EXPECT_EQ(carne[0].qtdAbertas, 2);
    EXPECT_EQ(carne[0].qtdVencidas, 1);
    EXPECT_EQ(carne[0].qtdPagas, 0);
}

TEST_F(Carne, KindsAndCodesFindOnlyTheirOwner) {
    const int v = venda();
    const int d = duplicata();
    fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("10.00"));
    fatura(0, d, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("20.00"));
    const QString cdVenda =
            scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toString();
    const QString cdDup =
            scalar(QStringLiteral("SELECT cdDuplicata FROM finDuplicata WHERE idDuplicata = :d"),
                   {{QStringLiteral("d"), d}})
                    .toString();
    // value(0) of an empty list gives a default instalment, so a booklet not found shows as a
    // wrong amount instead of an index out of range. The amounts differ, 10.00 and 20.00, to tell
    // which owner came back.
    EXPECT_EQ(recebiveis::ConsultaCarne(conn(), cdDup + QStringLiteral("-2"))
                      .value(0)
                      .vlFatura.toPlainString(),
              QStringLiteral("20.00"));
    EXPECT_EQ(recebiveis::ConsultaCarne(conn(), cdVenda + QStringLiteral("-1"))
                      .value(0)
                      .vlFatura.toPlainString(),
              QStringLiteral("10.00"));
    EXPECT_TRUE(recebiveis::ConsultaCarne(conn(), cdDup + QStringLiteral("-7")).isEmpty())
            << "kind 7 searches code-2";
    EXPECT_TRUE(recebiveis::ConsultaCarne(conn(), cdVenda).isEmpty());
    const int semParcelas = venda();
    EXPECT_TRUE(recebiveis::ConsultaCarne(conn(), codigoCarne(semParcelas)).isEmpty());
}

// The database rounds the booklet's discount and interest as the program
// does, once and half away from zero, on both engines.
TEST_F(Carne, BookletFiguresRoundOnceAsTheProgramDoes) {
    // Without grace the interest counts from the due date: with the clock on 25/03, a due date of
    // 24/03 is one day late and 15/03 ten.
    exec(QStringLiteral("UPDATE tbgParametrosEmpresa SET vlJuros = 1.99, qtDiasJuros = 0"));
    // The values sit where rounding twice shows: 0.25495 taken first to four places is 0.2550 and
    // then 0.26, but rounded once it is 0.25; 0.86499 would likewise reach 0.87 through 0.8650.
    const struct Case {
        const char* nome;
        const char* valor;
        double prcDesconto;
        QDate vencimento;
        const char* desconto;
        const char* juros;
    } casos[] = {
            {"discount 0.25495", "50.99", 0.5, QDate(2026, 3, 30), "0.25", "0.00"},
            {"one day of 1.99 % on 1304.02 (0.86499)", "1304.02", 0, QDate(2026, 3, 24), "0.00",
             "0.86"},
            {"ten days of 1.99 % on 150.00 (0.995)", "150.00", 0, QDate(2026, 3, 15), "0.00",
             "1.00"},
    };
    for (const Case& c : casos) {
        const int v = venda();
        fatura(v, 0, QStringLiteral("1/1"), c.vencimento, QString::fromLatin1(c.valor),
               c.prcDesconto > 0 ? QVariant(c.prcDesconto) : QVariant());
        const QList<recebiveis::ParcelaCarne> carne =
                recebiveis::ConsultaCarne(conn(), codigoCarne(v));
        ASSERT_EQ(carne.size(), 1) << c.nome;
        // Four places are printed so that a figure left at 0.2549 fails instead of being hidden by
        // the format.
        EXPECT_EQ(carne[0].vlDesconto.toPlainString(4),
                  QString::fromLatin1(c.desconto) + QStringLiteral("00"))
                << c.nome;
        EXPECT_EQ(carne[0].vlMulta.toPlainString(4),
                  QString::fromLatin1(c.juros) + QStringLiteral("00"))
                << c.nome;
        // Amount x rate x days / 3000, where 3000 is 100 (per cent) times 30 days. Rate and
        // divisor are both raw values, so their scale cancels out: 1304.02 x 1.99 x 1 / 3000 =
        // 0.86499.
        const Currency regra = Currency::fromVariant(QString::fromLatin1(c.valor))
                                       .mulDiv(Currency::fromDouble(1.99).raw() *
                                                       c.vencimento.daysTo(Agora.date()),
                                               Currency::fromInt(3000).raw());
        // The discount case is left out: it falls due five days after the clock, so daysTo is
        // negative and the formula would not give the zero the booklet shows.
        if (c.prcDesconto == 0)
            EXPECT_EQ(carne[0].vlMulta, regra) << c.nome << ": the program's own rule";
    }
}
