/*
 * Exercises the spreadsheet and ZIP code through real files in temporary folders. Workbooks are
 * built in memory, saved as .xlsx and read back, or written part by part as raw XML to give the
 * reader input that the library's own writer is not asked for. Old .xls files go through a reading
 * process whose answer is a stream of tagged frames, so one group of tests feeds whole files and
 * another feeds hand-made frames straight to the decoder. The ZIP tests cover entry names, size
 * limits and extraction. Rows and columns count from 1 in a worksheet but from 0 in the frames.
 */
#include "platform/excel/Workbook.h"
#include "platform/excel/XlsFrames.h"
#include "platform/excel/XlsReader.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using excel::Workbook;
using excel::Worksheet;

namespace {

// From the source tree CTest names: the compiler cache may record this file's
// own path relative to the build folder.
QString dataFile(const QString& name) {
    // An unset variable gives an empty string, so the path would then start at /tests and the file
    // would not be found.
    return qEnvironmentVariable("IVELO_SOURCE_DIR") + QStringLiteral("/tests/platform/net/data/") +
           name;
}

// A workbook written part by part, as a stranger could write one: each sheet
// is given as its XML.
void writeRawWorkbook(const QString& path, const QList<QByteArray>& sheets) {
    // Sheet number i gets the name P<i>, the relationship rId<i> and the part sheet<i>.xml, and
    // these three must agree for a reader to get from the workbook to the sheet's XML. No
    // [Content_Types].xml is written, so a test that reads such a book with success also shows
    // that the reader does without that part.
    zipfile::Writer w(path);
    QByteArray book =
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships\"><sheets>";
    QByteArray rels = "<Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= sheets.size(); ++i) {
        // One arg() call replaces every %1 in the string, so i = 2 gives name="P2", sheetId="2"
        // and r:id="rId2".
        book += QStringLiteral("<sheet name=\"P%1\" sheetId=\"%1\" r:id=\"rId%1\"/>")
                        .arg(i)
                        .toUtf8();
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\"/>")
                        .arg(i)
                        .toUtf8();
        // The ids run from 1 while the list runs from 0, hence the i - 1.
        w.addData(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheets[i - 1]);
    }
    // The two index parts are complete only after the loop has added one element for each sheet,
    // so they are written last, with their closing tags.
    w.addData(QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>");
    w.addData(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    // The archive appears under its path only on close, so this must come before a caller reads
    // it.
    w.close();
}

} // namespace

TEST(ExcelFormats, LocalFormatsBecomeFileFormatCodes) {
    struct Case {
        const char* name;
        QString local;
        QString code;
    };
    // The local form is the Brazilian one: a dot groups thousands, a comma starts the decimals and
    // "a" stands for the year. The file code swaps the two separators and uses "y". The literal R$
    // gains quotes, while text already in quotes or square brackets passes through untouched: in
    // "Total: "#.##0 only the part after the quotes changes.
    const Case cases[] = {
            {"money", QStringLiteral("R$ ###.##0,00"), QStringLiteral("\"R$ \"###,##0.00")},
            {"decimal", QStringLiteral("###.##0,00"), QStringLiteral("###,##0.00")},
            {"date", QStringLiteral("dd/mm/aaaa"), QStringLiteral("dd/mm/yyyy")},
            {"date and time", QStringLiteral("dd/mm/aaaa hh:mm"),
             QStringLiteral("dd/mm/yyyy hh:mm")},
            {"text", QStringLiteral("@"), QStringLiteral("@")},
            {"percent", QStringLiteral("0,00%"), QStringLiteral("0.00%")},
            {"quoted text kept", QStringLiteral("\"Total: \"#.##0"),
             QStringLiteral("\"Total: \"#,##0")},
            {"locale tag kept", QStringLiteral("[$-416]dd/mm/aaaa"),
             QStringLiteral("[$-416]dd/mm/yyyy")},
    };
    // The case name is printed on a mismatch, because the loop gives every case the same source
    // line.
    for (const Case& c : cases) EXPECT_EQ(excel::formatFromLocal(c.local), c.code) << c.name;
}

TEST(ExcelFormats, WindowsColoursAndDateSerials) {
    // Red sits in the lowest byte and blue in the highest: 150 * 65536 + 150 * 256 + 56 = 9868856.
    // Reading the bytes in the usual RGB order would swap red and blue.
    EXPECT_EQ(excel::colorFromBgr(9868856), QColor(56, 150, 150));
    // In hexadecimal this number is DBD9D7, blue first, and its three different bytes would show
    // any mix-up of the channels, which the equal green and blue above cannot.
    EXPECT_EQ(excel::colorFromBgr(14408151), QColor(0xD7, 0xD9, 0xDB));
    EXPECT_EQ(excel::colorToBgr(QColor(56, 150, 150)), 9868856);
    // The whole part counts days and the fraction is the share of the day gone by, so noon adds
    // 0.5.
    EXPECT_DOUBLE_EQ(excel::toSerial(QDateTime(QDate(2025, 12, 31), QTime(12, 0))), 46022.5);
    EXPECT_EQ(excel::fromSerial(46022.5), QDateTime(QDate(2025, 12, 31), QTime(12, 0)));
    // Serial 1 is 31 December 1899, which puts day zero on 30 December 1899. Serials before March
    // 1900 are where spreadsheet programs disagree, so this pins the choice made here.
    EXPECT_EQ(excel::fromSerial(1), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
}

TEST(ExcelWorkbook, WrittenFileReadsBackCellByCell) {
    Workbook wb;
    Worksheet& analitico = wb.addSheet(QStringLiteral("Analítico"));
    // The reference returned by addSheet is still used after this sheet goes in ahead of it, so a
    // worksheet must stay at the same address when the workbook's list grows or shifts.
    Worksheet& resumo = wb.insertSheet(0, QStringLiteral("Resumo"));
    EXPECT_EQ(wb.sheet(0).name(), QStringLiteral("Resumo"));

    analitico.setPaperSize(9);
    // Only the column gets a font name and a left alignment. Cell (1, 1) sets just size and bold,
    // so the check on its effective style after reading shows whether the two levels are combined.
    analitico.columnStyle(1).fontName = QStringLiteral("Tahoma");
    analitico.columnStyle(1).hAlign = excel::HAlign::Left;
    analitico.setValue(1, 1, QStringLiteral("ESTOQUE CONTABIL - ANALITICO"));
    analitico.style(1, 1).fontSize = 14;
    analitico.style(1, 1).bold = true;
    analitico.setValue(2, 1, QStringLiteral("Lojas: Centro, Aldeota"));
    analitico.style(2, 1).italic = true;
    analitico.setValue(5, 1, QStringLiteral("LOJA CENTRO - 12.345.678/0001-90"));
    // The arguments are first row, first column, last row, last column: row 5 from column 1 to
    // column 9.
    analitico.merge(5, 1, 5, 9);
    analitico.style(5, 1).fill = QColor(56, 150, 150);
    analitico.style(5, 1).fontColor = QColor(255, 255, 255);
    analitico.style(5, 1).hAlign = excel::HAlign::Center;
    analitico.style(5, 1).vAlign = excel::VAlign::Center;
    analitico.style(5, 1).border = QColor(Qt::black);
    analitico.setValue(6, 1, QStringLiteral("borda"));
    analitico.style(6, 1).border = QColor(200, 0, 0);
    analitico.setValue(7, 7, 1234.5);
    analitico.style(7, 7).numberFormat = QStringLiteral("\"R$ \"###,##0.00");
    // An int goes in here, and the table below expects the double 10.0 back.
    analitico.setValue(8, 7, 10);
    // No number format is set for this cell. The dd/mm/yyyy expected after reading has to come
    // from storing a date, since without a date format the file would hold a bare serial number.
    analitico.setValue(9, 5, QDate(2025, 2, 28));
    analitico.setValue(9, 6, QDateTime(QDate(2025, 2, 28), QTime(14, 30)));
    analitico.setValue(9, 8, true);
    analitico.setValue(9, 9, QStringLiteral("0042")); // text that looks like a number stays text
    analitico.style(9, 9).numberFormat = QStringLiteral("@");
    // The formula is given with its leading equals sign and must come back with it, whatever form
    // the file stores.
    analitico.setFormula(10, 7, QStringLiteral("=SUM(G7:G9)"));
    analitico.setColumnWidth(4, 30);
    // The trailing space is deliberate: it must survive the trip through XML, where spaces at the
    // edge of a text are easily lost.
    resumo.setValue(1, 1, QStringLiteral("Cód. "));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("estoque.xlsx"));
    wb.save(path);
    const Workbook back = excel::readWorkbook(path);

    // This is an assertion that stops the test, since the lines below index both sheets.
    ASSERT_EQ(back.sheetCount(), 2);
    EXPECT_EQ(back.sheet(0).name(), QStringLiteral("Resumo"));
    EXPECT_EQ(back.sheet(0).value(1, 1), QVariant(QStringLiteral("Cód. ")));
    const Worksheet& a = back.sheet(1);
    EXPECT_EQ(a.name(), QStringLiteral("Analítico"));
    EXPECT_EQ(a.paperSize(), 9);

    struct Expect {
        const char* name;
        int row, col;
        QVariant value;
    };
    const Expect values[] = {
            {"title", 1, 1, QStringLiteral("ESTOQUE CONTABIL - ANALITICO")},
            {"store row", 5, 1, QStringLiteral("LOJA CENTRO - 12.345.678/0001-90")},
            {"money", 7, 7, 1234.5},
            {"integer", 8, 7, 10.0},
            {"date", 9, 5, QDate(2025, 2, 28)},
            {"date and time", 9, 6, QDateTime(QDate(2025, 2, 28), QTime(14, 30))},
            {"boolean", 9, 8, true},
            {"text digits", 9, 9, QStringLiteral("0042")},
    };
    // The values are compared as QVariant, so the date, the boolean and the digits kept as text
    // are checked as such and not by their printed form.
    for (const Expect& e : values) EXPECT_EQ(a.value(e.row, e.col), e.value) << e.name;
    EXPECT_EQ(a.formula(10, 7), QStringLiteral("=SUM(G7:G9)"));

    const excel::Style title = a.effectiveStyle(1, 1);
    EXPECT_EQ(title.fontSize, 14.0);
    EXPECT_EQ(title.bold, true);
    EXPECT_EQ(title.fontName, QStringLiteral("Tahoma")) << "the column's font reaches the cell";
    EXPECT_EQ(title.hAlign, excel::HAlign::Left);
    EXPECT_EQ(a.effectiveStyle(2, 1).italic, true);
    const excel::Style store = a.effectiveStyle(5, 1);
    EXPECT_EQ(store.fill, QColor(56, 150, 150));
    EXPECT_EQ(store.fontColor, QColor(255, 255, 255));
    EXPECT_EQ(store.hAlign, excel::HAlign::Center);
    EXPECT_EQ(store.vAlign, excel::VAlign::Center);
    EXPECT_EQ(store.border, QColor(Qt::black));
    EXPECT_EQ(a.effectiveStyle(6, 1).border, QColor(200, 0, 0));
    // A style field that was never set stays empty after reading, which keeps "no border" distinct
    // from a border of some default colour.
    EXPECT_FALSE(a.effectiveStyle(7, 7).border.has_value());
    EXPECT_EQ(a.merges(), (QList<excel::Range>{{5, 1, 5, 9}}));
    EXPECT_EQ(a.effectiveStyle(7, 7).numberFormat, QStringLiteral("\"R$ \"###,##0.00"));
    EXPECT_EQ(a.effectiveStyle(9, 5).numberFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(a.effectiveStyle(9, 9).numberFormat, QStringLiteral("@"));
    ASSERT_TRUE(a.columnWidth(4).has_value());
    // The width may come back slightly rounded from the file, so it is compared with a tolerance
    // and not for equality.
    EXPECT_NEAR(*a.columnWidth(4), 30.0, 0.01);

    // The file is a ZIP of the usual parts.
    zipfile::Reader zip(path);
    // Looking inside the archive checks the written parts apart from the reader, which could
    // otherwise agree with a mistake made by the writer.
    EXPECT_TRUE(zip.contains(QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(zip.contains(QStringLiteral("[Content_Types].xml")));
}

TEST(ExcelWorkbook, ShownTextFollowsTheNumberFormat) {
    Workbook wb;
    Worksheet& s = wb.addSheet();
    // A sheet added without a name gets a numbered one, and the first is Planilha1.
    EXPECT_EQ(s.name(), QStringLiteral("Planilha1"));
    s.setValue(1, 1, 1234.5);
    // The format is converted to its file code first, yet the text shown uses Brazilian separators
    // again: the code "R$ "###,##0.00 turns 1234.5 into R$ 1.234,50.
    s.style(1, 1).numberFormat = excel::formatFromLocal(QStringLiteral("R$ ###.##0,00"));
    // Three decimals against a format with two: the shown text is rounded to 1.234.567,89, and the
    // two dots check that grouping repeats.
    s.setValue(1, 2, 1234567.891);
    s.style(1, 2).numberFormat = excel::formatFromLocal(QStringLiteral("###.##0,00"));
    s.setValue(1, 3, QDate(2025, 12, 31));
    s.style(1, 3).numberFormat = excel::formatFromLocal(QStringLiteral("dd/mm/aaaa"));
    // This cell has no format, so its text shows just the digits it needs, still with a decimal
    // comma.
    s.setValue(1, 4, 0.5);
    s.setValue(1, 5, -12.0);
    // The part after the semicolon applies to negative numbers and replaces the minus sign, so -12
    // shows as (12,00) and not as -(12,00).
    s.style(1, 5).numberFormat = QStringLiteral("#,##0.00;(#,##0.00)");
    EXPECT_EQ(s.text(1, 1), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(s.text(1, 2), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(s.text(1, 3), QStringLiteral("31/12/2025"));
    EXPECT_EQ(s.text(1, 4), QStringLiteral("0,5"));
    EXPECT_EQ(s.text(1, 5), QStringLiteral("(12,00)"));
}

TEST(ExcelWorkbook, AutoFitFollowsTheWidestCellAndIgnoresMerges) {
    Workbook wb;
    Worksheet& s = wb.addSheet();
    s.setValue(1, 1, QStringLiteral("A"));
    s.setValue(2, 1, QStringLiteral("Um texto bem mais comprido"));
    // Column 2 repeats the long text of column 1, so the bold 14-point font is the only reason for
    // the two widths to differ.
    s.setValue(1, 2, QStringLiteral("Um texto bem mais comprido"));
    s.style(1, 2).bold = true;
    s.style(1, 2).fontSize = 14;
    s.setValue(1, 3, QStringLiteral("curto"));
    s.setValue(3, 3, QStringLiteral("um título mesclado muito, muito, muito comprido"));
    // The long title starts in column 3 but spans columns 3 to 6. If it were measured, column 3
    // would grow far past what "curto" needs.
    s.merge(3, 3, 3, 6);
    s.setColumnWidth(9, 50);
    s.autoFitColumns();
    // The widths are optional values, so they must be known to exist before the lines below
    // dereference them.
    ASSERT_TRUE(s.columnWidth(1) && s.columnWidth(2) && s.columnWidth(3));
    EXPECT_GT(*s.columnWidth(1), 20.0);
    EXPECT_GT(*s.columnWidth(2), *s.columnWidth(1)) << "bigger bold font needs more room";
    EXPECT_LT(*s.columnWidth(3), 10.0) << "a merged cell does not widen its column";
    // Column 4 is covered by the merge but holds no value of its own, so fitting gives it no
    // width.
    EXPECT_FALSE(s.columnWidth(4).has_value());
    EXPECT_EQ(s.columnWidth(9), 50.0) << "an empty column keeps its width";
}

TEST(ExcelWorkbook, BadNamesAndCellsAreRefused) {
    Workbook wb;
    wb.addSheet(QStringLiteral("Dados"));
    // Sheet names are compared without regard to case, so "dados" clashes with "Dados".
    EXPECT_THROW(wb.addSheet(QStringLiteral("dados")), excel::ExcelError);
    EXPECT_THROW(wb.addSheet(QStringLiteral("a/b")), excel::ExcelError);
    // A sheet name may have at most 31 characters, and this one has 32.
    EXPECT_THROW(wb.addSheet(QString(32, QLatin1Char('x'))), excel::ExcelError);
    // Rows start at 1, so row 0 is outside the sheet.
    EXPECT_THROW(wb.sheet(0).setValue(0, 1, 1), excel::ExcelError);
    // A range of a single cell has nothing to merge and is refused.
    EXPECT_THROW(wb.sheet(0).merge(1, 1, 1, 1), excel::ExcelError);
    wb.sheet(0).merge(1, 1, 2, 2);
    // The two ranges share cell (2, 2), and merged ranges may not overlap.
    EXPECT_THROW(wb.sheet(0).merge(2, 2, 3, 3), excel::ExcelError);
    QTemporaryDir dir;
    // A workbook without sheets can be built but not saved.
    EXPECT_THROW(Workbook().save(dir.filePath(QStringLiteral("vazio.xlsx"))), excel::ExcelError);
    EXPECT_THROW(excel::readWorkbook(dir.filePath(QStringLiteral("nao-existe.xlsx"))),
                 excel::ExcelError);
    // The .xlsx extension alone is not enough: plain text under that name must end in the same
    // ExcelError as a missing file, not in an error type of the ZIP layer.
    QFile junk(dir.filePath(QStringLiteral("texto.xlsx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("isto não é planilha");
    junk.close();
    EXPECT_THROW(excel::readWorkbook(junk.fileName()), excel::ExcelError);
}

TEST(ExcelWorkbook, ColumnRangesAreCutToTheSheetsColumns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colunas.xlsx"));
    // A range from the smallest integer used to be walked column by column until memory ran out.
    writeRawWorkbook(path,
                     {"<worksheet><cols>"
                      "<col min=\"-2147483648\" max=\"2\" width=\"12.71\"/>"
                      "<col min=\"16383\" max=\"2147483647\" width=\"20.71\"/>"
                      "</cols><sheetData><row r=\"1\"><c r=\"A1\" "
                      "t=\"inlineStr\"><is><t>ok</t></is></c></row></sheetData></worksheet>"});
    const Workbook wb = excel::readWorkbook(path);
    const Worksheet& ws = wb.sheet(0);
    // The first range is cut to columns 1 and 2 and the second to 16383 and 16384, the last column
    // an .xlsx sheet can have. The keys are compared as a whole, so an extra column on either side
    // would fail.
    EXPECT_EQ(ws.columnWidths().keys(), (QList<int>{1, 2, 16383, 16384}));
    // The width in the file includes 0.71 of padding, which the reader takes off: 12.71 becomes 12
    // and 20.71 becomes 20.
    EXPECT_EQ(ws.columnWidth(1), 12.0);
    EXPECT_EQ(ws.columnWidth(16384), 20.0);
    EXPECT_EQ(ws.value(1, 1).toString(), QStringLiteral("ok"));
}

TEST(ExcelWorkbook, TheSizeCapHoldsForTheWholeWorkbook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.xlsx"));
    // Three sheets of 90 MB each: every part is under the cap, together they pass it.
    QByteArray sheet = "<worksheet><sheetData>";
    // Blank space between tags is valid XML, so nothing but the size can be the ground for
    // refusing these sheets.
    sheet += QByteArray(90 * 1024 * 1024, ' ');
    sheet += "</sheetData></worksheet>";
    // The list's three entries share one buffer, as QByteArray copies only on change, so listing
    // the sheet three times does not triple the memory.
    writeRawWorkbook(path, {sheet, sheet, sheet});
    // This gives the 90 MB back before the reader starts to unpack its own copies.
    sheet.clear();
    try {
        excel::readWorkbook(path);
        // Reached only when no exception was thrown. Without it a reader that accepted the file
        // would pass the test unnoticed.
        ADD_FAILURE() << "a workbook of 270 MB was read";
    } catch (const excel::ExcelError& e) {
        // The running total passes the cap during the third sheet: 90 + 90 = 180 MB still fits in
        // 256, and 270 does not.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Planilha grande demais: mais de 256 MB descompactados"));
    }
}

TEST(ExcelWorkbook, ReadsLegacyXlsValues) {
    const Workbook wb = excel::readWorkbook(dataFile(QStringLiteral("legado.xls")));
    ASSERT_EQ(wb.sheetCount(), 2)
            << "regenerate with: /usr/bin/python3 tests/platform/net/data/make_legado_xls.py";
    const Worksheet& c = wb.sheet(0);
    EXPECT_EQ(c.name(), QStringLiteral("Clientes"));
    EXPECT_EQ(c.value(1, 1).toString(), QStringLiteral("Código"));
    // The number is converted before comparing, so the test does not depend on whether the reader
    // delivers an integer or a double.
    EXPECT_EQ(c.value(2, 1).toInt(), 101);
    EXPECT_EQ(c.value(2, 2).toString(), QStringLiteral("José da Conceição"));
    EXPECT_DOUBLE_EQ(c.value(2, 3).toDouble(), 1234.56);
    // Here the type matters too: the cell must arrive as a date, not as its serial number. The day
    // is a 29 February, valid because 1980 is a leap year.
    EXPECT_EQ(c.value(2, 4), QVariant(QDate(1980, 2, 29)));
    EXPECT_EQ(c.value(3, 2).toString(), QStringLiteral("Maria Ávila"));
    EXPECT_DOUBLE_EQ(c.value(3, 3).toDouble(), -0.5);
    // A cell with nothing in it reads as a null value, not as an empty string or zero.
    EXPECT_TRUE(c.value(3, 4).isNull());
    EXPECT_EQ(wb.sheet(1).value(1, 1).toString(), QStringLiteral("Total"));
}

// ------------------------------------------------------------------ .xls from outside

namespace {

QString excelData(const QString& name) {
    return qEnvironmentVariable("IVELO_SOURCE_DIR") + QStringLiteral("/tests/data/excel/") + name;
}

QByteArray bytesOfFile(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives an empty array, which the test that builds on legado.xls
    // checks for before using it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeXlsFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // The file is closed when f goes out of scope, so its bytes are on disk by the time the caller
    // hands the returned path to the reader.
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

// legado.xls with its first sheet's DIMENSIONS record claiming rows and columns.
QByteArray withDimensions(quint32 rows, quint16 columns) {
    QByteArray b = bytesOfFile(dataFile(QStringLiteral("legado.xls")));
    // The pattern is a record header in little-endian order: type 0x0200, then a length of 14. The
    // explicit size of 4 is needed because the literal begins with a zero byte and would otherwise
    // count as empty.
    const qsizetype at = b.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    if (at < 0) return {};
    // The 4-byte header is followed by the first row in 4 bytes, so the end of the rows lies at
    // offset 8. It is stored lowest byte first: 70000, or 0x11170, becomes 70 11 01 00.
    for (int i = 0; i < 4; ++i) b[at + 8 + i] = char((rows >> (8 * i)) & 0xff);
    // After the rows comes the first column in 2 bytes, which puts the end of the columns at
    // offset 14. 300, or 0x012C, is stored as 2C 01.
    b[at + 14] = char(columns & 0xff);
    b[at + 15] = char(columns >> 8);
    return b;
}

} // namespace

// Crafted and damaged files are read by the reading process: whatever they
// do to it, the program gets a message naming the file, or the values the
// file holds, and carries on.
TEST(ExcelXls, HostileFilesGiveAMessageNamingTheFile) {
    QTemporaryDir dir;
    const QByteArray legado = bytesOfFile(dataFile(QStringLiteral("legado.xls")));
    // Several cases below are cut from these bytes, and with an empty array they would all turn
    // into the same empty file.
    ASSERT_FALSE(legado.isEmpty());
    QFile grande(dir.filePath(QStringLiteral("grande.xls")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    grande.write(legado.left(512));
    ASSERT_TRUE(grande.resize(65LL * 1024 * 1024)); // sparse: nothing is written past the header
    grande.close();
    struct Case {
        const char* name;
        QString path;
        QString message; // empty: the reading succeeds
    };
    // The cuts leave less and less of legado.xls: 3000 bytes end inside its sectors, 512 are just
    // the compound file header and 8 just the signature. The pair 70000 and 300 goes past both
    // limits of an .xls sheet, 65536 rows and 256 columns.
    const Case cases[] = {
            // Found by fuzzing the reading library: one byte changed in a sector
            // chain makes it read far past a buffer, and crash.
            {"reads past its buffer and crashes",
             excelData(QStringLiteral("lido_alem_do_buffer.xls")),
             QStringLiteral("o leitor de planilhas parou sem terminar a leitura")},
            // A record list that makes it free one block twice.
            {"frees a block twice", excelData(QStringLiteral("liberado_duas_vezes.xls")),
             QStringLiteral("o leitor de planilhas parou sem terminar a leitura")},
            {"cut inside its sectors",
             writeXlsFile(dir, QStringLiteral("cortado.xls"), legado.left(3000)),
             QStringLiteral("Planilha .xls ilegível")},
            {"only the header",
             writeXlsFile(dir, QStringLiteral("cabecalho.xls"), legado.left(512)),
             QStringLiteral("Planilha .xls ilegível")},
            {"only the signature",
             writeXlsFile(dir, QStringLiteral("assinatura.xls"), legado.left(8)),
             QStringLiteral("Planilha .xls ilegível")},
            {"dimensions past a sheet's",
             writeXlsFile(dir, QStringLiteral("linhas.xls"), withDimensions(70000, 300)),
             QStringLiteral("Planilha .xls ilegível")},
            {"dimensions as large as numbers go",
             writeXlsFile(dir, QStringLiteral("enorme.xls"), withDimensions(0xffffffffu, 0xffff)),
             QStringLiteral("Planilha .xls ilegível")},
            {"larger than a sheet may be", grande.fileName(),
             QStringLiteral("Planilha grande demais")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Workbook wb = excel::readWorkbook(c.path);
            EXPECT_TRUE(c.message.isEmpty()) << "read without a message";
        } catch (const excel::ExcelError& e) {
            // The message must hold the full path, so that a user reading many files knows which
            // one failed.
            EXPECT_TRUE(e.Message().contains(c.path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
    }
    // A file the library reads past a buffer of without crashing: whatever it
    // hands back passed the program's checks, and the reading ends.
    try {
        const Workbook wb =
                excel::readWorkbook(excelData(QStringLiteral("lido_alem_sem_queda.xls")));
        // Either outcome is accepted for this file. If a workbook does come back, its sheet names
        // must still keep the limit of 31 characters.
        for (int s = 0; s < wb.sheetCount(); ++s) EXPECT_LE(wb.sheet(s).name().size(), 31);
    } catch (const excel::ExcelError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("lido_alem_sem_queda.xls")))
                << e.Message().toStdString();
    }
    // The largest sheet a file may describe is read through.
    const Workbook maior = excel::readWorkbook(
            writeXlsFile(dir, QStringLiteral("maior.xls"), withDimensions(65536, 256)));
    // These dimensions sit exactly on the limits and claim far more cells than the file holds, yet
    // the real values must still be found in their places.
    EXPECT_EQ(maior.sheet(0).value(2, 2).toString(), QStringLiteral("José da Conceição"));
}

// The program takes from the reading process only frames that are exactly
// what the format describes; anything else refuses the file by name.
TEST(ExcelXls, OnlyWellFormedFramesFromTheReaderBecomeAWorkbook) {
    using namespace excel::xls;
    // Appends each value in the given number of bytes, lowest byte first, which is the number
    // layout the frames use.
    const auto le = [](std::initializer_list<quint64> v, int bytes) {
        std::string s;
        for (quint64 x : v) putLe(s, x, bytes);
        return s;
    };
    const auto sheet = [](const std::string& name) {
        std::string s;
        frame(s, SheetTag, name);
        return s;
    };
    // A cell's payload is the row in 4 bytes, the column in 2, one byte for the kind and then the
    // value, whose length follows from the frame's own length.
    const auto cell = [&](quint64 row, quint64 column, Kind kind, const std::string& value) {
        std::string p = le({row}, 4) + le({column}, 2);
        p.push_back(static_cast<char>(kind));
        p += value;
        std::string s;
        frame(s, CellTag, p);
        return s;
    };
    // The closing frame repeats how many sheets and cells were sent, which lets the decoder notice
    // a stream that lost something on the way.
    const auto end = [&](quint64 sheets, quint64 cells) {
        std::string s;
        frame(s, EndTag, le({sheets}, 4) + le({cells}, 8));
        return s;
    };
    // The double's bits are copied into an integer so that they can go out byte by byte like the
    // other numbers. memcpy does this without breaking the aliasing rules that a pointer cast
    // would.
    const auto dbl = [&](double d) {
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return le({bits}, 8);
    };
    // One valid stream with one cell of each kind used here. Row 1, column 2 in a frame is
    // value(2, 3) in the worksheet. The closing counts, 1 sheet and 4 cells, match what comes
    // before.
    const std::string good = sheet("Dados") + cell(0, 0, TextCell, "Código") +
                             cell(1, 2, DoubleCell, dbl(12.5)) +
                             cell(2, 0, IntCell, le({static_cast<quint64>(-7)}, 8)) +
                             cell(3, 1, DateCell, "2025-03-12") + end(1, 4);
    // The frames come from memory, and this path serves to name the file in messages.
    const QString path = QStringLiteral("/tmp/x.xls");
    const Workbook wb = excel::workbookFromXlsFrames(path, QByteArray::fromStdString(good));
    ASSERT_EQ(wb.sheetCount(), 1);
    EXPECT_EQ(wb.sheet(0).name(), QStringLiteral("Dados"));
    EXPECT_EQ(wb.sheet(0).value(1, 1).toString(), QStringLiteral("Código"));
    EXPECT_DOUBLE_EQ(wb.sheet(0).value(2, 3).toDouble(), 12.5);
    EXPECT_EQ(wb.sheet(0).value(3, 1).toInt(), -7);
    EXPECT_EQ(wb.sheet(0).value(4, 2), QVariant(QDate(2025, 3, 12)));

    std::string error;
    // The code is narrowed to 32 bits before it is widened, so -8 travels as F8 FF FF FF and must
    // be read back as a signed number. One byte for the step that failed follows it.
    frame(error, ErrorTag,
          le({static_cast<quint64>(static_cast<quint32>(-8))}, 4) + std::string(1, char(OpenStep)));
    struct Case {
        const char* name;
        std::string frames;
        const char* message;
    };
    // The out-of-range cases take the first value past the limit: frames count from 0, so 65535
    // and 255 are the last row and column. A frame starts with a tag byte and a 4-byte length,
    // which is why 3 bytes are not even a header. 1 << 40 fills its 8 bytes properly but does not
    // fit an int. Sheets "A" and "a" are well-formed frames that clash only as sheet names, so
    // that case expects the general message alone.
    const Case cases[] = {
            {"nothing at all", "", "resposta inválida do leitor"},
            {"no end", sheet("A") + cell(0, 0, TextCell, "x"), "resposta inválida do leitor"},
            {"a header cut short", good.substr(0, 3), "resposta inválida do leitor"},
            {"a payload cut short", good.substr(0, good.size() - 3), "resposta inválida do leitor"},
            {"something after the end", good + "Z", "resposta inválida do leitor"},
            {"an unknown frame", sheet("A") + std::string("Q\x00\x00\x00\x00", 5) + end(1, 0),
             "resposta inválida do leitor"},
            {"a cell before any sheet", cell(0, 0, TextCell, "x") + end(0, 1),
             "resposta inválida do leitor"},
            {"a row past a sheet's", sheet("A") + cell(65536, 0, TextCell, "x") + end(1, 1),
             "resposta inválida do leitor"},
            {"a column past a sheet's", sheet("A") + cell(0, 256, TextCell, "x") + end(1, 1),
             "resposta inválida do leitor"},
            {"an unknown kind of cell",
             sheet("A") + cell(0, 0, static_cast<Kind>(9), "x") + end(1, 1),
             "resposta inválida do leitor"},
            {"text that is not UTF-8", sheet("A") + cell(0, 0, TextCell, "\xff\xfe") + end(1, 1),
             "resposta inválida do leitor"},
            {"a name that is not UTF-8", sheet("\xc3") + end(1, 0), "resposta inválida do leitor"},
            {"a number of the wrong size", sheet("A") + cell(0, 0, DoubleCell, "1234") + end(1, 1),
             "resposta inválida do leitor"},
            {"a number that is none",
             sheet("A") + cell(0, 0, DoubleCell, dbl(std::nan(""))) + end(1, 1),
             "resposta inválida do leitor"},
            {"an integer out of range",
             sheet("A") + cell(0, 0, IntCell, le({1ULL << 40}, 8)) + end(1, 1),
             "resposta inválida do leitor"},
            {"a date that is none", sheet("A") + cell(0, 0, DateCell, "2025-02-30") + end(1, 1),
             "resposta inválida do leitor"},
            {"counts that do not add up", sheet("A") + cell(0, 0, TextCell, "x") + end(1, 2),
             "resposta inválida do leitor"},
            {"a length far past the end", std::string("S\xff\xff\xff\x7f", 5),
             "resposta inválida do leitor"},
            {"two sheets of one name", sheet("A") + sheet("a") + end(2, 0),
             "Planilha .xls ilegível"},
            {"the reader's own error", error, "código -8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped because the call must throw, and coming back at all is the
            // failure.
            excel::workbookFromXlsFrames(path, QByteArray::fromStdString(c.frames));
            ADD_FAILURE() << "taken";
        } catch (const excel::ExcelError& e) {
            // All refusals begin the same way, with the file's path, and the specific reason is
            // looked for separately below.
            EXPECT_TRUE(
                    e.Message().startsWith(QStringLiteral("Planilha .xls ilegível: /tmp/x.xls")))
                    << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message)))
                    << e.Message().toStdString();
        }
    }
}

// ------------------------------------------------------------------ ZIP

TEST(ZipArchive, EntryNamesThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        QString entry;
        bool safe;
    };
    // Names are judged segment by segment: "..", "." and an empty segment are refused wherever
    // they stand, but a single slash at the end is accepted as the mark of a folder. Backslashes
    // and drive letters are refused on every platform, since an archive may be unpacked on a
    // system where they have a meaning.
    const Case cases[] = {
            {"plain", QStringLiteral("nota.xml"), true},
            {"sub-folder", QStringLiteral("2025/01/nota.xml"), true},
            {"folder entry", QStringLiteral("2025/"), true},
            {"parent", QStringLiteral("../nota.xml"), false},
            {"parent inside", QStringLiteral("a/../../nota.xml"), false},
            {"absolute", QStringLiteral("/etc/passwd"), false},
            {"backslash", QStringLiteral("..\\nota.xml"), false},
            {"drive", QStringLiteral("C:/Windows/x"), false},
            {"dot", QStringLiteral("./x"), false},
            {"empty segment", QStringLiteral("a//b"), false},
            {"control character", QStringLiteral("a\nb"), false},
            {"empty", QString(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(zipfile::isSafeEntryName(c.entry), c.safe) << c.name;
}

TEST(ZipArchive, WritesReadsAndExtracts) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("danfe.pdf"));
    {
        // The inner block closes the file, so its contents are flushed before addFile is given the
        // path.
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 conteúdo");
    }
    const QString archive = dir.filePath(QStringLiteral("notas.zip"));
    zipfile::Writer w(archive);
    w.addData(QStringLiteral("xml/35250112345678000190550010000001231000001234-nfe.xml"),
              "<nfeProc/>");
    w.addFile(QStringLiteral("danfe.pdf"), src);
    w.addDirectory(QStringLiteral("vazia/"));
    // A refused entry must leave the writer usable: the archive is still closed normally below and
    // holds just the three earlier entries.
    EXPECT_THROW(w.addData(QStringLiteral("../fora.txt"), "x"), zipfile::ZipError);
    EXPECT_FALSE(QFile::exists(archive)) << "nothing shows before close";
    w.close();

    const auto entries = zipfile::list(archive);
    ASSERT_EQ(entries.size(), 3);
    zipfile::Reader r(archive);
    EXPECT_EQ(r.read(QStringLiteral("xml/35250112345678000190550010000001231000001234-nfe.xml")),
              QByteArray("<nfeProc/>"));
    // The second argument caps the unpacked size in bytes, and the entry is longer than 4.
    EXPECT_THROW(r.read(QStringLiteral("danfe.pdf"), 4), zipfile::ZipError) << "size limit";

    const QString out = dir.filePath(QStringLiteral("extraido"));
    const QStringList written = zipfile::extractAll(archive, out);
    // The archive lists three entries but two are reported as written: the empty folder is
    // created, as checked below, without being counted as a file.
    EXPECT_EQ(written.size(), 2);
    QFile pdf(out + QStringLiteral("/danfe.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("%PDF-1.4 conteúdo"));
    EXPECT_TRUE(QDir(out + QStringLiteral("/vazia")).exists());
}

TEST(ZipArchive, HostileArchiveWritesNothing) {
    QTemporaryDir dir;
    // A ZIP whose second entry climbs out, written by hand as a stranger would.
    const QString archive = dir.filePath(QStringLiteral("hostil.zip"));
    // Python builds this archive because the project's own writer refuses such a name, as the test
    // above shows. With -c, the first argument after the script text is sys.argv[1], here the
    // archive's path.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import zipfile,sys\n"
                             "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                             "z.writestr('ok.txt','ok')\n"
                             "z.writestr('../../fora.txt','x')\n"
                             "z.close()\n"),
              archive});
    // This is also false when the interpreter can't be started, so the test stops here and not at
    // a missing archive.
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString out = dir.filePath(QStringLiteral("destino"));
    EXPECT_THROW(zipfile::extractAll(archive, out), zipfile::ZipError);
    // ok.txt is acceptable and comes first in the archive. Its absence shows that the names are
    // all checked before the first file is written, not one by one during extraction.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ok.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fora.txt"))));
}
