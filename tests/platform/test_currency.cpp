#include "platform/db/Currency.h"

#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

Currency largest() { return Currency::fromRaw(Currency::MaxRaw); }

Currency parsed(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), c)) << text;
    return c;
}

} // namespace

TEST(Currency, RefusesAmountsBeyondItsRangeInsteadOfWrapping) {
    struct Case {
        const char* name;
        std::function<Currency()> make;
        const char* className;
    };
    const Case cases[] = {
            {"text with twenty whole digits", [] { return parsed("99999999999999999999.50"); },
             "EOverflow"},
            {"text one past the range", [] { return parsed("1000000000000000.00"); }, "EOverflow"},
            {"negative text past the range", [] { return parsed("-922337203685477.5808"); },
             "EOverflow"},
            {"huge double", [] { return Currency::fromDouble(1e300); }, "EOverflow"},
            {"double just past the range", [] { return Currency::fromDouble(1e15); }, "EOverflow"},
            {"infinite double",
             [] { return Currency::fromDouble(std::numeric_limits<double>::infinity()); },
             "EOverflow"},
            {"not a number",
             [] { return Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()); },
             "EOverflow"},
            {"whole number past the range", [] { return Currency::fromInt(1000000000000000LL); },
             "EOverflow"},
            {"smallest raw value",
             [] { return Currency::fromRaw(std::numeric_limits<int64_t>::min()); }, "EOverflow"},
            {"sum", [] { return largest() + Currency::fromRaw(1); }, "EOverflow"},
            {"difference", [] { return -largest() - Currency::fromRaw(1); }, "EOverflow"},
            {"running sum",
             [] {
                 Currency c = largest();
                 c += Currency::fromInt(1);
                 return c;
             },
             "EOverflow"},
            {"times a whole number", [] { return largest() * int64_t(2); }, "EOverflow"},
            {"times a rate", [] { return largest() * 1.5; }, "EOverflow"},
            {"division by zero", [] { return Currency::fromInt(10) / 0; }, "EZeroDivide"},
            {"double variant", [] { return Currency::fromVariant(QVariant(1e300)); }, "EOverflow"},
            {"text variant",
             [] { return Currency::fromVariant(QVariant(QStringLiteral("1000000000000000.00"))); },
             "EOverflow"},
            {"unsigned variant",
             [] { return Currency::fromVariant(QVariant(std::numeric_limits<qulonglong>::max())); },
             "EOverflow"},
    };
    for (const Case& c : cases) {
        try {
            const Currency got = c.make();
            ADD_FAILURE() << c.name << ": no error, got " << got.toPlainString(4).toStdString();
        } catch (const CurrencyError& e) {
            EXPECT_EQ(e.ClassName().toStdString(), c.className) << c.name;
            EXPECT_FALSE(e.Message().isEmpty()) << c.name;
        }
    }
}

TEST(Currency, TheEdgesOfTheRangeStayExact) {
    struct Case {
        const char* name;
        std::function<QString()> make;
        const char* expected;
    };
    const Case cases[] = {
            {"largest amount read back",
             [] { return parsed("922337203685477.5807").toPlainString(4); },
             "922337203685477.5807"},
            {"largest amount in cents", [] { return largest().toPlainString(2); },
             "922337203685477.58"},
            {"smallest amount in cents", [] { return (-largest()).toPlainString(2); },
             "-922337203685477.58"},
            {"largest amount whole", [] { return largest().toPlainString(0); }, "922337203685478"},
            {"largest amount rounded to cents",
             [] { return largest().roundedToCents().toPlainString(4); }, "922337203685477.5800"},
            {"largest whole number",
             [] { return Currency::fromInt(922337203685477LL).toPlainString(2); },
             "922337203685477.00"},
            {"leading zeros", [] { return parsed("0000000000000000000012.5").toPlainString(2); },
             "12.50"},
            {"fifth decimal rounds away from zero",
             [] { return parsed("-1234.56785").toPlainString(4); }, "-1234.5679"},
            {"halves of a cent",
             [] { return Currency::fromRaw(-12350).roundedToCents().toPlainString(2); }, "-1.24"},
            {"rate", [] { return (Currency::fromInt(200) * 0.075).toPlainString(2); }, "15.00"},
            {"division", [] { return (Currency::fromInt(10) / 4).toPlainString(4); }, "2.5000"},
            {"double", [] { return Currency::fromDouble(0.1 + 0.2).toPlainString(4); }, "0.3000"},
            {"text variant",
             [] {
                 return Currency::fromVariant(QVariant(QStringLiteral("10.50"))).toPlainString(2);
             },
             "10.50"},
            {"junk text variant is zero",
             [] { return Currency::fromVariant(QVariant(QStringLiteral("dez"))).toPlainString(2); },
             "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.make().toStdString(), c.expected) << c.name;
    Currency junk;
    EXPECT_FALSE(Currency::parse(QStringLiteral("1e300"), junk));
    EXPECT_FALSE(Currency::parse(QStringLiteral("12,50"), junk));
}

// A percentage of an amount is rounded once, to the cent, half away from
// zero: no intermediate rounding to four decimals shifts it by a cent.
TEST(Currency, APercentageOfAnAmountIsRoundedOnceHalfAwayFromZero) {
    const struct Case {
        const char* name;
        const char* amount;
        const char* rate;
        const char* percent;
    } cases[] = {
            {"cash-desk discount 0.25495", "50.99", "0.50", "0.25"},
            {"terminal fee 1.205038", "50.42", "2.39", "1.21"},
            {"fee of 3 on 33.33 (0.9999)", "33.33", "3", "1.00"},
            {"exact half of a cent", "0.01", "50", "0.01"},
            {"negative half of a cent", "-0.01", "50", "-0.01"},
            {"just below a half", "0.09", "5.5", "0.00"},
            {"whole percent", "100.00", "3.5", "3.50"},
            {"no rate", "123.45", "0", "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.amount).percent(parsed(c.rate)).toPlainString(4),
                  QString::fromLatin1(c.percent) + QStringLiteral("00"))
                << c.name;
    // The shop's net of a fee: 50.42 less 2.39 % is 49.21, never 49.22.
    EXPECT_EQ((parsed("50.42") - parsed("50.42").percent(2.39)).toPlainString(),
              QStringLiteral("49.21"));
    // Four decimals kept when asked (tax rates shown to peers).
    EXPECT_EQ(parsed("0.01").percent(parsed("13.65"), 4).toPlainString(4),
              QStringLiteral("0.0014"));
    // Interest of 1304.02 at 1.99 % a month for one day: 0.864999..., 0.86.
    EXPECT_EQ(parsed("1304.02").mulDiv(parsed("1.99").raw(), parsed("3000").raw()).toPlainString(),
              QStringLiteral("0.86"));
}

TEST(Currency, AnAmountSplitIntoPartsAddsUpToItToTheCent) {
    const struct Case {
        const char* name;
        const char* amount;
        int parts;
        QStringList expected;
    } cases[] = {
            {"100 in 3", "100.00", 3, {"33.34", "33.33", "33.33"}},
            {"four decimals rounded first", "99.9999", 3, {"33.34", "33.33", "33.33"}},
            {"negative", "-10.00", 3, {"-3.34", "-3.33", "-3.33"}},
            {"none", "10.00", 0, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const Currency& p : parsed(c.amount).split(c.parts)) got << p.toPlainString();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}
