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
        {"text with twenty whole digits", [] { return parsed("99999999999999999999.50"); }, "EOverflow"},
        {"text one past the range", [] { return parsed("1000000000000000.00"); }, "EOverflow"},
        {"negative text past the range", [] { return parsed("-922337203685477.5808"); }, "EOverflow"},
        {"huge double", [] { return Currency::fromDouble(1e300); }, "EOverflow"},
        {"double just past the range", [] { return Currency::fromDouble(1e15); }, "EOverflow"},
        {"infinite double", [] { return Currency::fromDouble(std::numeric_limits<double>::infinity()); }, "EOverflow"},
        {"not a number", [] { return Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()); }, "EOverflow"},
        {"whole number past the range", [] { return Currency::fromInt(1000000000000000LL); }, "EOverflow"},
        {"smallest raw value", [] { return Currency::fromRaw(std::numeric_limits<int64_t>::min()); }, "EOverflow"},
        {"sum", [] { return largest() + Currency::fromRaw(1); }, "EOverflow"},
        {"difference", [] { return -largest() - Currency::fromRaw(1); }, "EOverflow"},
        {"running sum", [] { Currency c = largest(); c += Currency::fromInt(1); return c; }, "EOverflow"},
        {"times a whole number", [] { return largest() * int64_t(2); }, "EOverflow"},
        {"times a rate", [] { return largest() * 1.5; }, "EOverflow"},
        {"division by zero", [] { return Currency::fromInt(10) / 0; }, "EZeroDivide"},
        {"double variant", [] { return Currency::fromVariant(QVariant(1e300)); }, "EOverflow"},
        {"text variant", [] { return Currency::fromVariant(QVariant(QStringLiteral("1000000000000000.00"))); }, "EOverflow"},
        {"unsigned variant", [] { return Currency::fromVariant(QVariant(std::numeric_limits<qulonglong>::max())); }, "EOverflow"},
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
        {"largest amount read back", [] { return parsed("922337203685477.5807").toPlainString(4); }, "922337203685477.5807"},
        {"largest amount in cents", [] { return largest().toPlainString(2); }, "922337203685477.58"},
        {"smallest amount in cents", [] { return (-largest()).toPlainString(2); }, "-922337203685477.58"},
        {"largest amount whole", [] { return largest().toPlainString(0); }, "922337203685478"},
        {"largest amount rounded to cents", [] { return largest().roundedToCents().toPlainString(4); }, "922337203685477.5800"},
        {"largest whole number", [] { return Currency::fromInt(922337203685477LL).toPlainString(2); }, "922337203685477.00"},
        {"leading zeros", [] { return parsed("0000000000000000000012.5").toPlainString(2); }, "12.50"},
        {"fifth decimal rounds away from zero", [] { return parsed("-1234.56785").toPlainString(4); }, "-1234.5679"},
        {"halves of a cent", [] { return Currency::fromRaw(-12350).roundedToCents().toPlainString(2); }, "-1.24"},
        {"rate", [] { return (Currency::fromInt(200) * 0.075).toPlainString(2); }, "15.00"},
        {"division", [] { return (Currency::fromInt(10) / 4).toPlainString(4); }, "2.5000"},
        {"double", [] { return Currency::fromDouble(0.1 + 0.2).toPlainString(4); }, "0.3000"},
        {"text variant", [] { return Currency::fromVariant(QVariant(QStringLiteral("10.50"))).toPlainString(2); }, "10.50"},
        {"junk text variant is zero", [] { return Currency::fromVariant(QVariant(QStringLiteral("dez"))).toPlainString(2); }, "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.make().toStdString(), c.expected) << c.name;
    Currency junk;
    EXPECT_FALSE(Currency::parse(QStringLiteral("1e300"), junk));
    EXPECT_FALSE(Currency::parse(QStringLiteral("12,50"), junk));
}
