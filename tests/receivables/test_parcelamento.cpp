// Totals split to the cent and due dates a month apart, as every plan of
// instalments uses them.
#include "platform/db/Parcelamento.h"
#include "receivables/ledger/Carne.h"

#include <gtest/gtest.h>

namespace {
// Nothing here checks whether parse accepted the text, so the literals in the tables must be
// well-formed amounts with a point before the decimals.
Currency dinheiro(const char* t) {
    Currency c;
    Currency::parse(QString::fromLatin1(t), c);
    return c;
}
// Comparing texts also pins the two decimals, so a part of nothing must come out as "0.00".
QStringList textos(const QList<Currency>& l) {
    QStringList out;
    for (const Currency& c : l) out << c.toPlainString();
    return out;
}
} // namespace

TEST(Parcelamento, SplitsToTheCentWithTheRemainderOnTheFirst) {
    struct Case {
        const char* nome;
        const char* total;
        int n;
        QStringList esperado;
    } casos[] = {
            {"tres de cem", "100.00", 3, {"33.34", "33.33", "33.33"}},
            {"exato", "90.00", 3, {"30.00", "30.00", "30.00"}},
            {"um centavo em dois", "0.01", 2, {"0.01", "0.00"}},
            {"uma parcela", "59.99", 1, {"59.99"}},
            {"resto de dois centavos",
             "10.00",
             6,
             {"1.70", "1.66", "1.66", "1.66", "1.66", "1.66"}},
            {"quatro casas arredondadas", "100.005", 2, {"50.01", "50.00"}},
    };
    // In the first row 3 x 33.33 leaves one cent, so the first part is 33.34. For 10.00 in six, 6
    // x 1.66 = 9.96 leaves four cents, giving 1.70.
    for (const Case& c : casos) {
        const QList<Currency> partes = db::DivideEmParcelas(dinheiro(c.total), c.n);
        EXPECT_EQ(textos(partes), c.esperado) << c.nome;
        Currency soma;
        for (const Currency& p : partes) soma += p;
        // The sum is held against the rounded total because parts in whole cents cannot add up to
        // 100.005. That total becomes 100.01, split as 50.01 and 50.00.
        EXPECT_EQ(soma, dinheiro(c.total).roundedToCents()) << c.nome;
    }
    // A count of zero gives an empty list, not a division by zero.
    EXPECT_TRUE(db::DivideEmParcelas(dinheiro("10.00"), 0).isEmpty());
}

TEST(Parcelamento, MonthsAreAddedFromTheFirstDueDateClampedToTheMonthsEnd) {
    struct Case {
        const char* nome;
        QDate primeiro;
        int k;
        QDate esperado;
    } casos[] = {
            {"31 de janeiro + 1", QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
            {"31 de janeiro + 1 em ano bissexto", QDate(2028, 1, 31), 1, QDate(2028, 2, 29)},
            {"31 de janeiro + 2 volta ao dia 31", QDate(2026, 1, 31), 2, QDate(2026, 3, 31)},
            {"30 de abril + 1", QDate(2026, 4, 30), 1, QDate(2026, 5, 30)},
            {"31 de outubro + 1", QDate(2026, 10, 31), 1, QDate(2026, 11, 30)},
            {"virada de ano", QDate(2026, 12, 15), 1, QDate(2027, 1, 15)},
            {"sem meses", QDate(2026, 3, 10), 0, QDate(2026, 3, 10)},
    };
    // Each date is counted from the first one, not from the one before. 31 January plus 2 is 31
    // March, while stepping through 28 February would give 28 March.
    for (const Case& c : casos) EXPECT_EQ(db::SomaMeses(c.primeiro, c.k), c.esperado) << c.nome;
}

TEST(Parcelamento, PlanNumbersEachInstalmentAndKeepsTheTotal) {
    const QList<recebiveis::ParcelaPlanejada> plano =
            recebiveis::PlanejaParcelas(dinheiro("100.00"), 3, QDate(2026, 1, 31));
    // Stops the test here on a wrong size, as the lines below index up to 2.
    ASSERT_EQ(plano.size(), 3);
    EXPECT_EQ(plano[0].cdReferencia, QStringLiteral("1/3"));
    EXPECT_EQ(plano[2].cdReferencia, QStringLiteral("3/3"));
    EXPECT_EQ(plano[1].dtVencimento, QDate(2026, 2, 28));
    EXPECT_EQ(plano[2].dtVencimento, QDate(2026, 3, 31));
    EXPECT_EQ(plano[0].vlFatura.toPlainString(), QStringLiteral("33.34"));
}
