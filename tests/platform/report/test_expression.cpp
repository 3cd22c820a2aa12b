/*
 * Evaluates expressions by registering them as variables of a Report and reading the value back,
 * so parsing, variable lookup and evaluation are exercised together. The table-driven test
 * compares both the plain text and the type of the result. The later tests cover texts that must
 * throw a ReportError, the quoting of text into a literal, and the splitting of templates into
 * literal and expression segments.
 */
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using report::Value;

namespace {

struct ExprCase {
    const char* name;
    const char* expression;
    const char* printed; // the value's plain text
    Value::Type type;
};

class Expressions : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expressions, Evaluate) {
    const ExprCase& c = GetParam();
    report::Report rep;
    // The clock is pinned to 15/03/2024 10:20:30 so that the rows using Now, Date and Time have
    // constant results.
    rep.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); });
    rep.setVariable(QStringLiteral("Nome"), Value(QStringLiteral("Joana")));
    // Registered as Nome but used as NOME, and X is read back as x below: lookup has to ignore
    // case. The row variables_by_any_case chains both variables and gives "Olá, Joana!".
    rep.setVariableExpression(QStringLiteral("Saudacao"), QStringLiteral("'Olá, ' + NOME"));
    rep.setVariableExpression(QStringLiteral("X"), QString::fromUtf8(c.expression));
    const Value v = rep.variableValue(QStringLiteral("x"));
    EXPECT_EQ(v.toText().toStdString(), std::string(c.printed));
    EXPECT_EQ(static_cast<int>(v.type()), static_cast<int>(c.type));
}

using T = Value::Type;
// Money literals are exact to four decimals, so Round(2.675, 2) gives 2,68, although the nearest
// double to 2.675 lies just below it. Date + 20 counts from 15 March: 16 days reach the 31st and 4
// more give 04/04/2024. 9223372036854775807 is beyond the largest money amount,
// 922337203685477.5807, so comparing it with 1.5 must not depend on turning it into money.
const ExprCase kExpressions[] = {
        {"money_stays_exact", "0.1 + 0.2", "0,3", T::Money},
        {"money_times_integer", "3 * 1.25", "3,75", T::Money},
        {"integer_arithmetic", "-(2 + 3) * 2", "-10", T::Int},
        {"division_is_floating", "10 / 4", "2,5", T::Float},
        {"division_by_zero_is_null", "1 / 0", "", T::Null},
        {"integer_division", "10 div 4", "2", T::Int},
        {"modulo", "10 mod 4", "2", T::Int},
        {"quoted_apostrophe", "'D''Arc'", "D'Arc", T::Text},
        {"text_plus_money", "'Total: ' + 12.5", "Total: 12,5", T::Text},
        {"uppercase_accents", "Uppercase('ótica são joão')", "ÓTICA SÃO JOÃO", T::Text},
        {"iif_true", "IIF(2 > 1, 'sim', 'não')", "sim", T::Text},
        {"iif_false", "IIF(2 < 1, 'sim', 'não')", "não", T::Text},
        {"logic", "not (1 = 2) and (3 <> 4)", "True", T::Bool},
        {"compare_money_and_integer", "2.00 = 2", "True", T::Bool},
        {"round_half_away", "Round(2.675, 2)", "2,68", T::Money},
        {"round_to_integer", "Round(7.5)", "8", T::Int},
        {"format_float", "FormatFloat('#,##0.00', 1234.5)", "1.234,50", T::Text},
        {"format_date_of_clock", "FormatDateTime('dd/mm/yyyy hh:nn', Now)", "15/03/2024 10:20",
         T::Text},
        {"date_builtin", "Date", "15/03/2024", T::Date},
        {"time_builtin", "Time", "10:20:30", T::Time},
        {"date_plus_days", "Date + 20", "04/04/2024", T::Date},
        {"printf_format", "Format('%2.2m', 1500)", "R$ 1.500,00", T::Text},
        {"copy_and_length", "Copy('abcdef', 2, 3) + Length('abc')", "bcd3", T::Text},
        {"variables_by_any_case", "saudacao + '!'", "Olá, Joana!", T::Text},
        {"trim", "Trim('  a  ')", "a", T::Text},
        {"null_literal", "IsNull(Null)", "True", T::Bool},
        {"smallest_integer_mod_minus_one", "(-9223372036854775807 - 1) mod -1", "0", T::Int},
        {"largest_money_literal", "922337203685477.5807", "922337203685477,5807", T::Money},
        {"largest_money_rounded_to_cents", "Round(922337203685477.5807, 2)", "922337203685477,58",
         T::Money},
        {"integer_past_money_compares_by_value", "9223372036854775807 > 1.5", "True", T::Bool},
};

// The name field becomes the test's suffix, so it has to be unique in the table and made of ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Report, Expressions, ::testing::ValuesIn(kExpressions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Expressions, SyntaxErrorsSayWhere) {
    const char* bad[] = {"1 +", "(1 + 2", "'sem fim", "IIF(1, 2,", "1 ? 2"};
    for (const char* text : bad) {
        try {
            report::Expression::parse(QString::fromLatin1(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const report::ReportError& e) {
            // The message has to quote the source: its first three characters are looked for,
            // "'se" in the case of 'sem fim.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(text).left(3)))
                    << e.message().toStdString();
        }
    }
}

TEST(Expressions, UnknownNamesAndWrongCallsFailWhenPrepared) {
    const char* bad[] = {"Desconhecido + 1", "IIF(1, 2)", "Nada(1)", "SUM()"};
    for (const char* text : bad) {
        report::Report rep;
        // Setting the expression is outside EXPECT_THROW, so the error is expected when the value
        // is read.
        rep.setVariableExpression(QStringLiteral("V"), QString::fromLatin1(text));
        EXPECT_THROW(rep.variableValue(QStringLiteral("V")), report::ReportError) << text;
    }
}

TEST(Expressions, QuotedTextRoundTrips) {
    const QString text = QStringLiteral("admin - Joana D'Arc 'x'");
    EXPECT_EQ(report::quoted(text), QStringLiteral("'admin - Joana D''Arc ''x'''"));
    report::Report rep;
    rep.setVariableExpression(QStringLiteral("U"), report::quoted(text));
    EXPECT_EQ(rep.variableValue(QStringLiteral("U")).toText(), text);
}

TEST(Expressions, TextTemplatesSplitAroundBrackets) {
    const auto t = report::TextTemplate::parse(
            QStringLiteral("Página [Page] de [TotalPages] [[x] [IIF(1=1, ']', 'b')]"));
    // Six segments: "Página ", Page, " de ", TotalPages, " [x] " and the IIF. "[[" stands for a
    // literal bracket, and the "]" inside the quoted text does not end the expression.
    ASSERT_EQ(t.segments().size(), 6u);
    EXPECT_EQ(t.segments()[0].literal, QStringLiteral("Página "));
    EXPECT_TRUE(t.segments()[3].expr.isOnly(report::Builtin::TotalPages));
    EXPECT_EQ(t.segments()[4].literal, QStringLiteral(" [x] "));
    EXPECT_EQ(t.segments()[5].expr.text(), QStringLiteral("IIF(1=1, ']', 'b')"));
    EXPECT_THROW(report::TextTemplate::parse(QStringLiteral("sem [fim")), report::ReportError);
}

} // namespace
