/*
 * Formats values of several types through report::format::display and compares the text with
 * Brazilian conventions: decimal comma, grouping point, R$ and Portuguese month names. The table
 * mixes printf-like specifications, number pictures, date pictures and the empty format, each row
 * becoming a test of its own. The test switches the process-wide default locale around the call,
 * so it has to put it back afterwards.
 */
#include "platform/report/Format.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

using report::Value;

namespace {

// Builds the amount from text with a decimal point and without passing through a double, so
// money("2.675") is a true half and must round to 2,68.
Currency money(const char* text) {
    Currency c;
    Currency::parse(QString::fromLatin1(text), c);
    return c;
}

struct FormatCase {
    const char* name;
    Value value;
    const char* format;
    const char* expected;
};

class DisplayFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormat, PrintsTheBrazilianWayWhateverTheLocale) {
    // The machine's locale must not leak into printed values.
    const QLocale saved;
    // English groups with commas and uses a decimal point, so any formatting that followed the
    // default locale would show up as a mismatch.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const FormatCase& c = GetParam();
    EXPECT_EQ(report::format::display(c.value, QString::fromUtf8(c.format)).toStdString(),
              std::string(c.expected));
    // The check above is an EXPECT, which does not leave the function on failure, so the saved
    // locale is restored in that case too.
    QLocale::setDefault(saved);
}

// Sections of a picture are split by semicolons into positive, negative and zero: -3 with
// "0.00;(0.00)" takes the second and prints (3,00) without a minus. -0.004 at two decimals rounds
// to 0,00 and loses its sign. In date pictures "mm" means the month, except after the hour, where
// it means minutes: 14:07 on 5 March prints as 05/03/2024 14:07. The 64-bit extremes must keep all
// their digits, which a double could not hold.
const FormatCase kFormats[] = {
        {"money_grouped", Value(money("1234567.5")), "%2.2m", "R$ 1.234.567,50"},
        {"money_negative", Value(money("-0.5")), "%2.2m", "-R$ 0,50"},
        {"money_default_decimals", Value(money("12")), "%m", "R$ 12,00"},
        {"money_half_rounds_away", Value(money("2.675")), "%2.2n", "2,68"},
        {"number_from_double", Value(1234.5), "%2.2n", "1.234,50"},
        {"number_from_integer", Value(1234567), "%n", "1.234.567,00"},
        {"negative_rounding_to_zero", Value(money("-0.004")), "%2.2n", "0,00"},
        {"fixed_no_grouping", Value(1234.5), "%.1f", "1234,5"},
        {"fixed_zero_decimals", Value(1234.5), "%.0f", "1235"},
        {"integer", Value(42), "%d", "42"},
        {"integer_zero_padded", Value(42), "%.5d", "00042"},
        {"text_around_spec", Value(money("9.9")), "Valor: %2.2n!", "Valor: 9,90!"},
        {"percent_sign", Value(15), "%d%%", "15%"},
        {"picture_grouped", Value(money("1234.5")), "#,##0.00", "1.234,50"},
        {"picture_plain", Value(0.125), "0.00", "0,13"},
        {"picture_optional_decimals", Value(2.5), "0.##", "2,5"},
        {"picture_percent", Value(0.256), "##0%", "26%"},
        {"picture_negative_section", Value(-3.0), "0.00;(0.00)", "(3,00)"},
        {"picture_zero_section", Value(0), "0.00;-0.00;zero", "zero"},
        {"picture_literal", Value(7), "0 'un.'", "7 un."},
        {"date", Value(QDate(2024, 3, 5)), "dd/mm/yyyy", "05/03/2024"},
        {"date_upper_month_letters", Value(QDateTime(QDate(2024, 3, 5), QTime(14, 7))),
         "dd/MM/yyyy hh:mm", "05/03/2024 14:07"},
        {"minutes_after_hour", Value(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15))), "hh:mm:ss",
         "09:30:15"},
        {"month_names", Value(QDate(2024, 3, 5)), "d 'de' mmmm 'de' yyyy", "5 de março de 2024"},
        {"day_name", Value(QDate(2024, 3, 9)), "dddd", "sábado"},
        {"date_from_text", Value(QStringLiteral("2024-12-31")), "dd/mm/yy", "31/12/24"},
        {"null_is_empty", Value(), "%2.2m", ""},
        {"no_format_money", Value(money("1234.5")), "", "1234,5"},
        {"no_format_date", Value(QDate(2024, 1, 2)), "", "02/01/2024"},
        {"no_format_double", Value(0.1 + 0.2), "", "0,3"},
        {"largest_money", Value(money("922337203685477.5807")), "%2.2m",
         "R$ 922.337.203.685.477,58"},
        {"largest_integer_grouped", Value(std::numeric_limits<qint64>::max()), "%n",
         "9.223.372.036.854.775.807,00"},
        {"smallest_integer", Value(std::numeric_limits<qint64>::min()), "%d",
         "-9223372036854775808"},
        {"largest_integer_picture", Value(std::numeric_limits<qint64>::max()), "#,##0",
         "9.223.372.036.854.775.807"},
};

INSTANTIATE_TEST_SUITE_P(Formats, DisplayFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
