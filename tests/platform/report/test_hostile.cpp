// Layouts and data written to break the engine: each must end in a clear
// error and a failing exit status of --render-report, never in a crash, a
// hang or a wrong figure printed as if it were right.
#include "ReportTestUtil.h"
#include "platform/report/CommandLine.h"
#include "platform/report/Engine.h"
#include "platform/report/TextMetrics.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The ampersand is replaced first; done later, it would turn the "&lt;" of an earlier step into
// "&amp;lt;". The format is inserted as given, so it must not contain characters that need
// escaping in an attribute.
QString textObject(const QString& value, const QString& format = {}) {
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    // Both arguments go into one arg() call, which fills the markers in a single pass. With
    // chained calls, the "%2" of a format such as "%2.2m" would be taken for a marker.
    return QStringLiteral("<text name=\"Valor\" x=\"0\" y=\"0\" w=\"20\" h=\"5\" value=\"%1\"%2/>")
            .arg(v, format.isEmpty() ? QString() : QStringLiteral(" format=\"%1\"").arg(format));
}

// A one-page layout: `pageAttributes` on <page>, `body` inside it.
QString layout(const QString& body, const QString& pageAttributes = {}) {
    // One arg() call here as well, because the body may carry formats with "%2" in them.
    return QStringLiteral("<report name=\"Hostil\"><page %1>%2</page></report>")
            .arg(pageAttributes, body);
}

// The band reads the dataset Relatorio, the name the JSON texts of the cases use when they spell
// out their datasets.
QString dataBand(const QString& objects) {
    return QStringLiteral("<data name=\"Dados\" dataset=\"Relatorio\" height=\"5\">%1</data>")
            .arg(objects);
}

// A summary is tied to no dataset, so cases that need just one evaluated expression use it without
// a data file.
QString summary(const QString& objects) {
    return QStringLiteral("<summary height=\"5\">%1</summary>").arg(objects);
}

// Wraps an empty data band in the given number of groups, G0 outermost. A depth of 2 gives G0
// around G1 around the band; the closing tags are all alike, so they can be collected in the same
// loop.
QString nestedGroups(int depth) {
    QString open, close;
    for (int i = 0; i < depth; ++i) {
        open += QStringLiteral("<group name=\"G%1\" condition=\"1\">").arg(i);
        close += QStringLiteral("</group>");
    }
    return open + dataBand(QString()) + close;
}

struct Hostile {
    const char* name;
    QString layout;
    QString json;      // empty: no data file
    const char* error; // part of the message on standard error
};

// GoogleTest builds a new fixture for each test, so tests do not share the temporary directory.
// The cases inside one test do share it, and they overwrite the same file names.
class RenderReport : public ::testing::Test {
protected:
    // Runs --render-report as the command line does; returns the exit status.
    int render(const Hostile& c, QString* err) {
        const QString ivr = dir.filePath(QStringLiteral("hostil.ivr"));
        const QString json = dir.filePath(QStringLiteral("hostil.json"));
        write(ivr, c.layout.toUtf8());
        // The first element stands where the program's own name is on a real command line.
        QStringList args{QStringLiteral("ivelo"), QStringLiteral("--render-report"), ivr,
                         QStringLiteral("--pdf"), dir.filePath(QStringLiteral("hostil.pdf"))};
        // Without JSON the --data option is left out altogether, so a file remaining from an
        // earlier case in the directory is not read.
        if (!c.json.isEmpty()) {
            write(json, c.json.toUtf8());
            args << QStringLiteral("--data") << json;
        }
        // The capture has to start before the call and be collected after it; collecting also ends
        // it, which lets the next case start its own.
        testing::internal::CaptureStderr();
        const int rc = report::renderCommandLine(args);
        *err = QString::fromStdString(testing::internal::GetCapturedStderr());
        return rc;
    }
    // Returns void because ASSERT_TRUE needs that. A failed open leaves this function but not
    // render(), which goes on to run the command.
    static void write(const QString& path, const QByteArray& bytes) {
        // Truncating matters because the cases reuse the path: a shorter layout would otherwise
        // keep the tail of the longer one before it. The file is closed, and its buffer flushed,
        // when f goes out of scope, before the command reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(RenderReport, HostileLayoutsAndDataEndInAClearError) {
    // Ten times the 100000 that the expected message gives as the limit.
    const QString veryLongWord(1000000, QLatin1Char('x'));
    // The numbers sit just outside what the types hold. The smallest 64-bit integer divided by -1
    // would be 2^63, one more than the largest; 4294967296 is 2^32, so its square is 2^64; 1e308 *
    // 10 exceeds the largest double. In money_sum_past_range each 900000000000000 fits, but their
    // sum is above 922337203685477.5807. Money literals are refused with "number out of range",
    // while amounts from data and sums are refused with "fora do limite", so the expected texts
    // differ by where the limit is met.
    const Hostile cases[] = {
            // The processor traps on this one division: the program used to die of SIGFPE.
            {"smallest_integer_div_minus_one",
             layout(summary(textObject(QStringLiteral("[(-9223372036854775807 - 1) div -1]")))),
             {},
             "integer overflow"},
            {"integer_sum_past_64_bits",
             layout(summary(textObject(QStringLiteral("[9223372036854775807 + 1]")))),
             {},
             "integer overflow"},
            {"integer_product_past_64_bits",
             layout(summary(textObject(QStringLiteral("[4294967296 * 4294967296]")))),
             {},
             "integer overflow"},
            {"float_past_range", layout(dataBand(textObject(QStringLiteral("[f * 10]")))),
             QStringLiteral(
                     R"({"datasets": {"Relatorio": {"types": {"f": "float"}, "rows": [{"f": 1e308}]}}})"),
             "number out of range"},
            // Deep nesting used to overflow the stack.
            {"deep_parentheses",
             layout(summary(textObject(QStringLiteral("[%1 1 %2]")
                                               .arg(QString(100000, QLatin1Char('(')),
                                                    QString(100000, QLatin1Char(')')))))),
             {},
             "nested more than 256 levels"},
            {"long_operator_chain",
             layout(summary(textObject(
                     QStringLiteral("[1%1]").arg(QStringLiteral("+1").repeated(100000))))),
             {},
             "nested more than 256 levels"},
            {"many_signs",
             layout(summary(
                     textObject(QStringLiteral("[%11]").arg(QString(100000, QLatin1Char('-')))))),
             {},
             "nested more than 256 levels"},
            {"deep_bands", layout(nestedGroups(100000)), QStringLiteral(R"([{"a": 1}])"),
             "nested more than 64 levels"},
            // Huge widths used to build texts of gigabytes.
            {"huge_format_width",
             layout(summary(textObject(QStringLiteral("[1]"), QStringLiteral("%999999999d")))),
             {},
             "at most 255"},
            {"huge_format_decimals",
             layout(summary(textObject(QStringLiteral("[1]"), QStringLiteral("%.999999999n")))),
             {},
             "at most 255"},
            {"huge_format_from_data",
             layout(summary(textObject(QStringLiteral("[Format('%2000000000s', 'a')]")))),
             {},
             "at most 255"},
            // One enormous word used to be measured whole again for every line cut from it.
            {"very_long_word", layout(dataBand(textObject(QStringLiteral("[obs]")))),
             QStringLiteral(R"([{"obs": "%1"}])").arg(veryLongWord), "at most 100000"},
            // Money beyond its range used to print another amount.
            {"money_literal_of_twenty_digits",
             layout(summary(textObject(QStringLiteral("[99999999999999999999.50]"),
                                       QStringLiteral("%2.2m")))),
             {},
             "number out of range"},
            {"money_literal_past_range",
             layout(summary(
                     textObject(QStringLiteral("[1000000000000000.00]"), QStringLiteral("%2.2m")))),
             {},
             "number out of range"},
            {"whole_literal_past_64_bits",
             layout(summary(textObject(QStringLiteral("[99999999999999999999]")))),
             {},
             "number out of range"},
            {"money_data_number_past_range",
             layout(dataBand(textObject(QStringLiteral("[v]"), QStringLiteral("%2.2m")))),
             QStringLiteral(
                     R"({"datasets": {"Relatorio": {"types": {"v": "money"}, "rows": [{"v": 1e300}]}}})"),
             "fora do limite"},
            {"money_data_text_past_range",
             layout(dataBand(textObject(QStringLiteral("[v]"), QStringLiteral("%2.2m")))),
             QStringLiteral(
                     R"({"datasets": {"Relatorio": {"types": {"v": "money"}, "rows": [{"v": "99999999999999999999.50"}]}}})"),
             "fora do limite"},
            {"money_sum_past_range",
             layout(dataBand(QString()) +
                    summary(textObject(QStringLiteral("[SUM(v)]"), QStringLiteral("%2.2m")))),
             QStringLiteral(
                     R"({"datasets": {"Relatorio": {"types": {"v": "money"}, "rows": [{"v": "900000000000000"}, {"v": "900000000000000"}]}}})"),
             "fora do limite"},
            // Non-finite page sizes used to give a blank PDF and a successful exit.
            {"infinite_page_width",
             layout(summary(textObject(QStringLiteral("x"))),
                    QStringLiteral("size=\"custom\" width=\"inf\" height=\"100\"")),
             {},
             "is not a number"},
            {"nan_page_height",
             layout(summary(textObject(QStringLiteral("x"))),
                    QStringLiteral("size=\"custom\" width=\"100\" height=\"nan\"")),
             {},
             "is not a number"},
            {"nan_margins",
             layout(summary(textObject(QStringLiteral("x"))), QStringLiteral("margins=\"nan\"")),
             {},
             "margins must be numbers"},
            {"page_past_what_a_pdf_holds",
             layout(summary(textObject(QStringLiteral("x"))),
                    QStringLiteral("size=\"custom\" width=\"1e300\" height=\"100\"")),
             {},
             "at most 5080 mm"},
    };
    for (const Hostile& c : cases) {
        QString err;
        // 1 is the status for a report that fails; a command line that cannot be used gives 2, so
        // a mistake in the arguments built by render() would not pass for the expected error.
        EXPECT_EQ(render(c, &err), 1) << c.name << ": " << err.toStdString();
        // The message is matched by a fragment, so a case that fails for some other reason is
        // still reported.
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.error)))
                << c.name << ": " << err.toStdString();
    }
}

TEST_F(RenderReport, TheLimitsStillPrintWhatFitsThem) {
    // These inputs stop at the limits or just short of them. In groups_nested_deeply, layout()
    // puts <report> and <page> around the groups and dataBand() adds <data> inside, so taking 3
    // from kMaxLayoutDepth leaves elements nested exactly that deep. The error field is left empty
    // because the loop below does not read it.
    const Hostile fine[] = {
            {"largest_money",
             layout(summary(textObject(QStringLiteral("[922337203685477.5807]"),
                                       QStringLiteral("%2.2m")))),
             {},
             ""},
            {"format_width_at_the_limit",
             layout(summary(textObject(QStringLiteral("[1]"), QStringLiteral("%255d")))),
             {},
             ""},
            {"expression_at_the_depth_limit",
             layout(summary(textObject(
                     QStringLiteral("[%1 1 %2]")
                             .arg(QString(report::kMaxExpressionDepth - 1, QLatin1Char('(')),
                                  QString(report::kMaxExpressionDepth - 1, QLatin1Char(')')))))),
             {},
             ""},
            {"groups_nested_deeply", layout(nestedGroups(report::kMaxLayoutDepth - 3)),
             QStringLiteral(R"([{"a": 1}])"), ""},
    };
    for (const Hostile& c : fine) {
        QString err;
        // The exit status is what is checked; the captured text just explains a failure.
        EXPECT_EQ(render(c, &err), 0) << c.name << ": " << err.toStdString();
    }
}

TEST(TextWrap, AWordLongerThanTheLineIsCutIntoLinesThatFit) {
    report::TextMetrics m;
    const report::FontSpec font;
    QString word;
    // The running number makes neighbouring pieces differ, so a piece dropped or repeated at a cut
    // changes the joined text. The accented letter brings characters beyond ASCII into the
    // cutting.
    for (int i = 0; i < 2000; ++i) word += QStringLiteral("Óculos%1").arg(i % 1000);
    const QString text = QStringLiteral("antes ") + word + QStringLiteral(" depois e mais");
    const QStringList lines = m.wrap(font, text, 20);
    // An ASSERT, because front() below needs a line to exist. More than 100 lines also shows that
    // the long word really was cut.
    ASSERT_GT(lines.size(), 100);
    // The extra 0.01 allows for rounding when a finished line is measured again.
    for (const QString& line : lines) EXPECT_LE(m.width(font, line), 20.01) << line.toStdString();
    // The long word does not start in the space left after "antes", and the space at the break is
    // not kept.
    EXPECT_EQ(lines.front(), QStringLiteral("antes"));
    // Nothing is lost or repeated where the word was cut.
    QString joined = lines.join(QString()), expected = text;
    // Spaces are left out of the comparison because wrapping drops them at line breaks. remove()
    // edits the string in place, which is why both are non-const copies.
    EXPECT_EQ(joined.remove(QLatin1Char(' ')), expected.remove(QLatin1Char(' ')));
}

} // namespace
