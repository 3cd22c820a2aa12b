/*
 * Checks what leaves the report engine: painted pages, CSV, XLSX, PDF and JPEG files, parsed JSON
 * data and the exit status of the command line. Barcodes and charts are prepared from a layout and
 * a small dataset, painted into an image, and then judged by decoding the symbols or counting
 * coloured pixels. The export tests share a fixture that loads one grouped layout with its data,
 * write into a temporary directory and read the files back. The command-line cases run in one
 * directory, and the output files are examined once all of them have run.
 */
#include "ReportTestUtil.h"
#include "platform/report/Error.h"
#include "platform/report/Painter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;
using report::Value;

namespace {

// Cuts an item out of a painted page, converting its millimetres to pixels: at 300 dpi one
// millimetre is about 11.8 pixels, so the 40 pixels added on each side are about 3.4 mm.
// toAlignedRect() rounds outwards, which keeps the outermost bars whole.
QImage crop(const QImage& page, const QRectF& mm, double dpi) {
    const double k = dpi / 25.4;
    // A white margin around the symbol, as on paper.
    const QRect r = QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k)
                            .toAlignedRect()
                            .adjusted(-40, -40, 40, 40);
    // Limited to the page because QImage::copy() fills whatever lies outside the image with zero
    // pixels, which would spoil the white margin near an edge.
    return page.copy(r.intersected(page.rect()));
}

// A one-row dataset with the columns the tests bind as Boletos. The first value is the caller's,
// and the others are fixed valid codes, so a test can vary the Interleaved 2 of 5 content alone.
std::shared_ptr<report::TableDataSource> boletos(const QString& itf) {
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("cdBarras"), QStringLiteral("codQrcode"),
                        QStringLiteral("cdEan"), QStringLiteral("cdProduto")});
    t->appendRow({Value(itf),
                  Value(QStringLiteral(
                          "00020126580014BR.GOV.BCB.PIX0136123e4567-e12b-12d1-a456-426655440000"
                          "5204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D")),
                  Value(QStringLiteral("7891234567895")), Value(QStringLiteral("0000000012345"))});
    return t;
}

TEST(Barcodes, PrintedCodesReadBackWithAScanner) {
    Report rep;
    rt::load(rep, QStringLiteral("barcodes.ivr"));
    // Booklet line: kind 01, code 0005000, instalment 00082013.
    rep.setDataset(QStringLiteral("Boletos"), boletos(QStringLiteral("01000500000082013")));
    // prepare() hands back a reference, so the report has to stay alive while the document and its
    // items are in use.
    const report::Document& doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    const double dpi = 300;
    const QImage page = report::renderPageImage(doc.pages[0], dpi);
    struct Case {
        const char* item;
        QString expected;
    };
    // The text before the colon is the symbology as the scanner names it, so a symbol drawn in the
    // wrong one fails even if its digits are right. Interleaved 2 of 5 encodes digits in pairs,
    // which is why an odd count such as 17 needs a leading zero.
    const Case cases[] = {
            // Interleaved 2 of 5 carries the 17 digits behind one "0": the scanner reads 18.
            {"itf", QStringLiteral("I2/5:001000500000082013")},
            {"qr",
             QStringLiteral(
                     "QR-Code:00020126580014BR.GOV.BCB.PIX0136123e4567-e12b-12d1-a456-426655440000"
                     "5204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D")},
            {"ean", QStringLiteral("EAN-13:7891234567895")},
            {"code128", QStringLiteral("CODE-128:0000000012345")},
    };
    for (const Case& c : cases) {
        const report::Item* it = doc.pages[0].find(QString::fromLatin1(c.item));
        // Stops the test here, since the next check reads the item's rectangle through this
        // pointer.
        ASSERT_TRUE(it && it->barcode) << c.item;
        // decode() gives a list and one match is enough, so a neighbouring symbol caught in the
        // margin does no harm. The second decode, in the message, runs just when the check fails.
        EXPECT_TRUE(rt::decode(crop(page, it->rect, dpi)).contains(c.expected))
                << c.item << ": "
                << rt::decode(crop(page, it->rect, dpi)).join(QLatin1Char(',')).toStdString();
    }
    // The printed digits are the original 17, without the zero the symbol needed.
    EXPECT_EQ(doc.pages[0].find(QStringLiteral("digitos"))->text,
              QStringLiteral("01000500000082013"));
}

TEST(Barcodes, DataTheSymbologyRefusesPrintsNoSymbol) {
    struct Case {
        const char* name;
        QString itf;
        bool error;
    };
    // Letters cannot be encoded and must leave an error on the item. An empty value also gives no
    // symbol but is not an error, so a blank field does not raise a complaint.
    const Case cases[] = {{"letters", QStringLiteral("12AB34"), true},
                          {"empty_value", QString(), false}};
    for (const Case& c : cases) {
        Report rep;
        rt::load(rep, QStringLiteral("barcodes.ivr"));
        rep.setDataset(QStringLiteral("Boletos"), boletos(c.itf));
        const report::Item* it = rep.prepare().pages[0].find(QStringLiteral("itf"));
        ASSERT_TRUE(it) << c.name;
        EXPECT_FALSE(it->barcode) << c.name;
        // Compares for equality with the expected flag, so an error reported for the empty value
        // fails just as a missing one for the letters does.
        EXPECT_EQ(!it->barcodeError.isEmpty(), c.error) << c.name;
    }
}

TEST(Charts, BarsTakeTheirColourFromTheDataset) {
    Report rep;
    rt::load(rep, QStringLiteral("chart.ivr"));
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("nmStatusAdimplencia"), QStringLiteral("qtVendas"),
                        QStringLiteral("cdCor")});
    // A numeric colour holds red in its lowest byte, then green, then blue: 32768 is 0x008000,
    // giving green 128, and 255 is pure red. The text form goes the other way round, with red
    // first, so "#0000FF" in the third row is blue although it spells the same number as 255.
    t->appendRow(
            {Value(QStringLiteral("EM DIA")), Value(10), Value(32768)}); // desktop colour: green
    t->appendRow({Value(QStringLiteral("VERMELHO")), Value(7), Value(255)}); // red
    t->appendRow({Value(QStringLiteral("PRETO")), Value(4), Value(QStringLiteral("#0000FF"))});
    rep.setDataset(QStringLiteral("Sintetico"), t);
    const report::Document& doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // The total comes from the quantities: 10 + 7 + 4 = 21.
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("TOTAIS: 21")));
    const report::Item* chart = doc.pages[0].find(QStringLiteral("grafico"));
    ASSERT_TRUE(chart && chart->chart);
    // Both sizes are asserted before indexing, because an out-of-range index would end the run
    // instead of failing the test.
    ASSERT_EQ(chart->chart->series.size(), 1u);
    const auto& points = chart->chart->series[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].category, QStringLiteral("VERMELHO"));
    EXPECT_DOUBLE_EQ(points[1].value, 7);
    EXPECT_EQ(points[0].color, QColor(0, 128, 0));
    EXPECT_EQ(points[1].color, QColor(255, 0, 0));
    EXPECT_EQ(points[2].color, QColor(0, 0, 255));
    EXPECT_EQ(chart->chart->title, QStringLiteral("Vendas por faixa"));

    // The bars are drawn, each in its colour, and the tallest is the green one.
    const double dpi = 100, k = dpi / 25.4;
    const QImage img = report::renderPageImage(doc.pages[0], dpi);
    const QRect area = QRectF(chart->rect.x() * k, chart->rect.y() * k, chart->rect.width() * k,
                              chart->rect.height() * k)
                               .toRect();
    // Counts exact matches, so pixels blended at the edge of a bar are left out. This tells
    // whether the bars were really painted in the colours found in the prepared data above.
    int green = 0, red = 0, blue = 0;
    // The bounds are inclusive because QRect::bottom() and right() name the last pixel, not the
    // one after it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(0, 128, 0))
                ++green;
            else if (c == QColor(255, 0, 0))
                ++red;
            else if (c == QColor(0, 0, 255))
                ++blue;
        }
    // The pixel counts follow the values 10, 7 and 4, given bars of equal width. Green needs no
    // minimum of its own, being above red, which is above 100.
    EXPECT_GT(red, 100);
    EXPECT_GT(green, red);
    EXPECT_GT(red, blue);
    EXPECT_GT(blue, 100);
}

// Each test starts from a freshly loaded grouped report and its own directory. The assertion in
// SetUp() keeps the test body from running when the directory could not be created.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        rt::load(rep, QStringLiteral("grouped.ivr"), QStringLiteral("grouped.json"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    Report rep;
};

TEST_F(Exports, CsvHoldsTheHeadingsAndEveryDataRow) {
    rep.exportCsv(path("vendas.csv"));
    QFile f(path("vendas.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // The file opens with the three-byte UTF-8 mark, by which spreadsheets recognise the encoding.
    // It is skipped with mid(3) before the text is compared.
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
            QString::fromUtf8(raw.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading line and 37 data rows: no line comes from the group headers or totals. The empty
    // part after the last line break is dropped by the split.
    ASSERT_EQ(lines.size(), 1 + 37);
    EXPECT_EQ(lines[0], QStringLiteral("Código;Cliente;Valor;Acumulado"));
    EXPECT_EQ(lines[1], QStringLiteral("1º 1001;Cliente 1;107,13;107,13"));
    // The 37th row carries the number 18º, so the numbering in the first column is the report's
    // own and not a count of exported rows.
    EXPECT_EQ(lines[37], QStringLiteral("18º 1037;Cliente 37;3.707,81;51.435,69"));
}

TEST_F(Exports, CsvQuotesFieldsHoldingTheSeparator) {
    const char* xml = R"(<report><page><data name="D" dataset="T" height="5">
        <text x="0" y="0" w="50" h="5">[a]</text><text x="50" y="0" w="50" h="5">[b]</text></data></page></report>)";
    Report r;
    r.loadFromXml(xml);
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("a"), QStringLiteral("b")});
    t->appendRow({Value(QStringLiteral("x;y")), Value(QStringLiteral("diz \"oi\""))});
    r.setDataset(QStringLiteral("T"), t);
    r.exportCsv(path("q.csv"));
    QFile f(path("q.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first field is quoted for its semicolon. The second has its inner quotes doubled, so diz
    // "oi" becomes "diz ""oi""". The layout has no heading band, and the file starts directly with
    // the data row.
    EXPECT_EQ(QString::fromUtf8(f.readAll().mid(3)),
              QStringLiteral("\"x;y\";\"diz \"\"oi\"\"\"\r\n"));
}

// A text cell that a spreadsheet would run as a formula reaches the file as
// text; a typed number keeps its sign.
TEST_F(Exports, CsvKeepsTypedTextFromBeingRunAsAFormula) {
    const char* xml = R"(<report><page><data name="D" dataset="T" height="5">
        <text x="0" y="0" w="50" h="5">[a]</text><text x="50" y="0" w="50" h="5">[b]</text></data></page></report>)";
    struct Caso {
        const char* texto;
        const char* escrito;
    };
    // A leading =, +, - or @ gets an apostrophe in front; an equals sign further on, as in RUA =
    // CENTRO, is left alone. The apostrophe is added before the quoting, which is why it stands
    // inside the quotes in the first case. An empty text stays empty.
    const Caso casos[] = {
            {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
            {"+55 19 3232", "'+55 19 3232"},
            {"-", "'-"},
            {"@SUM(A1)", "'@SUM(A1)"},
            {"RUA = CENTRO", "RUA = CENTRO"},
            {"", ""},
    };
    for (const Caso& c : casos) {
        Report r;
        r.loadFromXml(xml);
        auto t = std::make_shared<report::TableDataSource>(
                QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // The raw amount counts ten-thousandths, so -125000 is -12.5. It also begins with a minus,
        // but as a typed number it has to come out as -12,5 without an apostrophe.
        t->appendRow({Value(QString::fromUtf8(c.texto)), Value(Currency::fromRaw(-125000))});
        r.setDataset(QStringLiteral("T"), t);
        r.exportCsv(path("f.csv"));
        QFile f(path("f.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll().mid(3)),
                  QString::fromUtf8(c.escrito) + QStringLiteral(";-12,5\r\n"))
                << c.texto;
    }
}

TEST_F(Exports, XlsxKeepsNumbersAsNumbers) {
    rep.exportXlsx(path("vendas.xlsx"));
    const QMap<QString, QString> cells = rt::readSheet(path("vendas.xlsx"));
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("Código"));
    EXPECT_EQ(cells.value(QStringLiteral("D1")), QStringLiteral("Acumulado"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("1º 1001"));
    EXPECT_EQ(cells.value(QStringLiteral("B2")), QStringLiteral("Cliente 1"));
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("C2")).toDouble(), 107.13);
    // Row 38 is the last: one heading and 37 rows. The absent A39 below shows that no totals row
    // follows.
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("D38")).toDouble(), 51435.69);
    EXPECT_FALSE(cells.contains(QStringLiteral("A39")));
}

// The group field (the shop, printed only in the group header) is a column
// like any other once the report declares its columns; nothing shifts.
TEST_F(Exports, DeclaredColumnsAreExactlyWhatBothExportsWrite) {
    const report::Columns colunas{
            {QStringLiteral("nmLoja"), QStringLiteral("Loja"), report::ColumnKind::Text},
            {QStringLiteral("cdVenda"), QStringLiteral("Venda"), report::ColumnKind::Integer},
            {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), report::ColumnKind::Text},
            {QStringLiteral("vlVenda"), QStringLiteral("Valor"), report::ColumnKind::Money}};
    // From here on the exports take their columns from this declaration instead of from the text
    // objects of the layout. The same list feeds both files, so their headings and order must
    // agree.
    rep.setColumns(QStringLiteral("Vendas"), colunas);
    rep.exportCsv(path("declarado.csv"));
    QFile f(path("declarado.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
            QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 37);
    EXPECT_EQ(lines[0], report::headingsOf(colunas).join(QLatin1Char(';')));
    EXPECT_EQ(lines[1], QStringLiteral("Loja A;1001;Cliente 1;107,13"));
    // The sixth data row is the first of the second shop, which shows that the shop is taken from
    // the row's own field and changes at the right place.
    EXPECT_EQ(lines[6], QStringLiteral("Loja B;1006;Cliente 6;607,78"));

    rep.exportXlsx(path("declarado.xlsx"));
    const QMap<QString, QString> cells = rt::readSheet(path("declarado.xlsx"));
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("Loja"));
    EXPECT_EQ(cells.value(QStringLiteral("D1")), QStringLiteral("Valor"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("Loja A"));
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("B2")).toDouble(), 1001);
    EXPECT_EQ(cells.value(QStringLiteral("C2")), QStringLiteral("Cliente 1"));
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("D2")).toDouble(), 107.13);
    // There is no fifth column, so the declared ones replace those of the layout and are not added
    // to them.
    EXPECT_FALSE(cells.contains(QStringLiteral("E2")));
    EXPECT_FALSE(cells.contains(QStringLiteral("A39")));
}

TEST_F(Exports, ADeclaredColumnTheDatasetLacksIsRefused) {
    rep.setColumns(
            QStringLiteral("Vendas"),
            {{QStringLiteral("nmVendedor"), QStringLiteral("Vendedor"), report::ColumnKind::Text}});
    // The declaration itself is accepted; the unknown field is refused on preparing, when the
    // dataset can be compared with it.
    EXPECT_THROW(rep.prepare(), report::ReportError);
}

TEST_F(Exports, PdfHasOnePagePerPreparedPageAndRealText) {
    rep.exportPdf(path("vendas.pdf"));
    QFile f(path("vendas.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Counts page objects. The [^s] leaves out the /Pages nodes that group them, and fromLatin1()
    // maps each byte to one character, so the binary parts cannot upset the search.
    const qsizetype pages = QString::fromLatin1(pdf).count(
            QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(pages, rep.document().pageCount());
    // Text is drawn with embedded fonts mapped back to characters, not as pictures.
    EXPECT_TRUE(pdf.contains("/FontFile2"));
    EXPECT_TRUE(pdf.contains("/ToUnicode"));
    // The directory in this path does not exist, and the failed write has to reach the caller as
    // an exception.
    EXPECT_THROW(rep.exportPdf(path("nao/existe/vendas.pdf")), report::ReportError);
}

TEST_F(Exports, JpegWritesOnePicturePerPage) {
    const QStringList files = rep.exportJpeg(path("vendas.jpg"));
    ASSERT_EQ(files.size(), 5);
    // The page number goes between the base name and the extension, starting at 1.
    EXPECT_EQ(files.front(), path("vendas_1.jpg"));
    const QImage first(files.front());
    // A page of 120 by 100 mm at 150 dpi: 120 / 25.4 * 150 is 708.7 and 100 / 25.4 * 150 is 590.6,
    // so the picture is 709 by 591 pixels.
    EXPECT_EQ(first.size(), QSize(qRound(120 / 25.4 * 150), qRound(100 / 25.4 * 150)));
}

TEST(JsonData, TypesAndErrors) {
    // Columns v and d have declared types; n and f have none and get theirs from the JSON number.
    // The second row gives v as text and leaves out the rest.
    const report::JsonData d = report::parseJsonData(R"({"variables": {"PERIODO": "jan"},
        "datasets": {"R": {"types": {"v": "money", "d": "date"}, "rows": [{"v": 0.1, "d": "2024-02-29", "n": 3, "f": 1.5}, {"v": "0.2"}]}}})");
    ASSERT_EQ(d.datasets.count(QStringLiteral("R")), 1u);
    const auto& t = *d.datasets.at(QStringLiteral("R"));
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.value(0, t.columnIndex(QStringLiteral("V"))).type(), Value::Type::Money);
    // One amount comes from a JSON number and the other from text, and both must be exact money:
    // 0.1 + 0.2 is 3000 ten-thousandths. The column is found as V and as v, so the lookup ignores
    // case.
    EXPECT_EQ(t.value(0, t.columnIndex(QStringLiteral("v"))).toMoney() +
                      t.value(1, t.columnIndex(QStringLiteral("v"))).toMoney(),
              Currency::fromRaw(3000));
    EXPECT_EQ(t.value(0, t.columnIndex(QStringLiteral("d"))).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t.value(0, t.columnIndex(QStringLiteral("n"))).type(), Value::Type::Int);
    EXPECT_EQ(t.value(0, t.columnIndex(QStringLiteral("f"))).type(), Value::Type::Float);
    // A field missing from a row reads as null, not as zero.
    EXPECT_TRUE(t.value(1, t.columnIndex(QStringLiteral("n"))).isNull());
    EXPECT_EQ(d.variables.front().second.toText(), QStringLiteral("jan"));
    EXPECT_THROW(report::parseJsonData("{"), report::ReportError);
    // A type name the parser does not know is an error, even though the value 1 would fit several
    // types.
    EXPECT_THROW(
            report::parseJsonData(
                    R"({"datasets": {"R": {"types": {"v": "dinheiro"}, "rows": [{"v": 1}]}}})"),
            report::ReportError);
}

} // namespace

#include "platform/report/CommandLine.h"

namespace {

TEST(CommandLine, RendersALayoutOverAJsonFileWithoutAWindow) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf")),
                  csv = dir.filePath(QStringLiteral("out.csv"));
    const QString layout = rt::fixture(QStringLiteral("grouped.ivr")),
                  json = rt::fixture(QStringLiteral("grouped.json"));
    struct Case {
        const char* name;
        QStringList args;
        int rc;
    };
    // The status tells two kinds of failure apart: 2 when the command line itself is unusable,
    // with no output asked for or --pdf lacking its value, and 1 when the run fails on a missing
    // layout or unreadable data. broken_data passes the layout file as the data, which is not
    // JSON.
    const Case cases[] = {
            {"pdf_and_csv",
             {QStringLiteral("--render-report"), layout, QStringLiteral("--data"), json,
              QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv},
             0},
            {"no_output", {QStringLiteral("--render-report"), layout}, 2},
            {"value_missing",
             {QStringLiteral("--render-report"), layout, QStringLiteral("--pdf")},
             2},
            {"missing_layout",
             {QStringLiteral("--render-report"), dir.filePath(QStringLiteral("x.ivr")),
              QStringLiteral("--pdf"), pdf},
             1},
            {"broken_data",
             {QStringLiteral("--render-report"), layout, QStringLiteral("--data"), layout,
              QStringLiteral("--pdf"), pdf},
             1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::renderCommandLine(QStringList{QStringLiteral("ivelo")} + c.args), c.rc)
                << c.name;
    // Checked after the loop, when the two failing runs that name the same PDF are over, so the
    // file written by the first case must have survived them.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_GT(QFileInfo(csv).size(), 100);
}

} // namespace
