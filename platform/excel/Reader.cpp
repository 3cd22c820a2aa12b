// Reading workbooks back: .xlsx through the ZIP reader and the XML stream
// reader, .xls through freexl in a process of its own (xls/XlsReaderMain.cpp).
// Only what the program uses comes back: values, formulas, the cell
// formatting it writes, merges, widths and page size.
#include "Workbook.h"
#include "XlsFrames.h"
#include "XlsReader.h"
#include "platform/zip/ZipArchive.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/resource.h>

namespace excel {

namespace {

constexpr int kMaxColumn = 16384;
// Uncompressed bytes of every part of a workbook together.
constexpr qint64 kMaxWorkbookBytes = 256LL * 1024 * 1024;

QString tooLargeMessage() {
    return QStringLiteral("Planilha grande demais: mais de %1 MB descompactados")
            .arg(kMaxWorkbookBytes / (1024 * 1024));
}

// Takes the eight hex digits of an rgb attribute and drops the top byte: "FF112233" becomes red
// 0x11, green 0x22, blue 0x33. Text that is not hexadecimal gives an invalid QColor.
QColor argb(const QString& s) {
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    if (!ok) return {};
    return QColor(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                  static_cast<int>(v & 0xff));
}

// "AB12" -> row 12, column 28.
bool parseRef(const QString& ref, int& row, int& column) {
    // Letters are digits of base 26 that run from 1 to 26, with no zero: A gives 1, then B gives 1
    // * 26 + 2 = 28.
    column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    // Without letters the column stays 0 and without digits toInt fails, so "12", "AB", "A0" and
    // "$A$1" are all refused. The upper limits are left to Worksheet::at, which throws for a cell
    // beyond them.
    return ok && column > 0 && row > 0;
}

// Formats a file may use by number without spelling them out. readStyles asks here only when the
// file declares no code for the number; an empty answer leaves the style without a number format.
QString builtinFormat(int id) {
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("dd/mm/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

// Decides whether a number in an .xlsx cell becomes a date. Quoted text, escaped characters and
// bracketed parts are dropped first, because their letters are not date codes: "[Red]General"
// leaves "general" and is no date, while "[h]:mm:ss" leaves ":mm:ss" and is one.
bool looksLikeDate(const QString& code) {
    QString s;
    bool quote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quote = !quote;
            continue;
        }
        if (quote) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype e = code.indexOf(QLatin1Char(']'), i);
            if (e < 0) break;
            i = e;
            continue;
        }
        s += c.toLower();
    }
    if (s.isEmpty() || s == QLatin1String("general") || s == QLatin1String("@")) return false;
    if (s.contains(QLatin1Char('0')) || s.contains(QLatin1Char('#'))) return false;
    for (QChar c : s)
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') ||
            c == QLatin1Char('h') || c == QLatin1Char('s'))
            return true;
    return false;
}

struct Xf {
    Style style;
};

// The cell formats in file order, found by the number that a cell or column carries. A number
// outside the list gives the default style instead of failing; a cell with no s attribute asks for
// 0, the first format.
struct StyleSheet {
    QList<Xf> xfs;
    Style styleOf(int index) const {
        return index >= 0 && index < xfs.size() ? xfs[index].style : Style{};
    }
};

// QXmlStreamReader ends its loop on bad XML just as on the end of the document. Each reading loop
// here is followed by this call, or a part cut short would pass for a complete one.
void failOn(const QXmlStreamReader& r, const QString& part) {
    if (r.hasError())
        throw ExcelError(QStringLiteral("Planilha ilegível (%1): %2").arg(part, r.errorString()));
}

// Gives the shared strings in file order, one entry per si element even when it is empty, because
// cells refer to them by position. A text in several formatted runs is joined: t elements "ab" and
// "c" inside one si give "abc".
QStringList readSharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    // rPh holds the phonetic reading of a text, not part of what the cell shows, so its t elements
    // are passed over.
    bool inSi = false, inRph = false;
    while (!r.atEnd()) {
        r.readNext();
        // A document type can declare entities that expand into far more text than the part holds,
        // so the part is refused as soon as one appears.
        if (r.tokenType() == QXmlStreamReader::DTD)
            throw ExcelError(QStringLiteral("Planilha com DTD recusada"));
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (r.name() == QLatin1String("rPh"))
                inRph = true;
            else if (r.name() == QLatin1String("t") && inSi && !inRph)
                current += r.readElementText();
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("si")) {
                out << current;
                inSi = false;
            } else if (r.name() == QLatin1String("rPh"))
                inRph = false;
        }
    }
    failOn(r, QStringLiteral("sharedStrings"));
    return out;
}

// Goes through the styles part once. Fonts, fills and borders are gathered into lists and each xf
// looks its own up by position at once, so this depends on those sections coming before cellXfs,
// as they do in the format's fixed order.
StyleSheet readStyles(const QByteArray& xml) {
    StyleSheet sheet;
    QMap<int, QString> numFmts;
    struct Font {
        Style s;
    };
    QList<Style> fonts;
    QList<std::optional<QColor>> fills;
    // A border counts when all four sides are drawn; its colour is the left side's.
    QList<std::optional<QColor>> borders;
    std::optional<QColor> borderColor;
    // Sides of the current border that have a line; inSide is set while inside the left one, the
    // only side whose colour is kept.
    int sides = 0;
    bool inSide = false;
    QXmlStreamReader r(xml);
    // The same element names occur in several places: dxfs has font, fill and border elements of
    // its own and cellStyleXfs has xf elements. Only what stands in a tracked section is gathered,
    // since a stray entry would shift the positions after it.
    enum { None, Fonts, Fills, Borders, CellXfs } section = None;
    Style font;
    std::optional<QColor> fill;
    bool solid = false;
    Xf xf;
    bool inXf = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.tokenType() == QXmlStreamReader::DTD)
            throw ExcelError(QStringLiteral("Planilha com DTD recusada"));
        const auto n = r.name();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (n == QLatin1String("numFmt")) {
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            } else if (n == QLatin1String("fonts"))
                section = Fonts;
            else if (n == QLatin1String("fills"))
                section = Fills;
            else if (n == QLatin1String("borders"))
                section = Borders;
            else if (n == QLatin1String("cellXfs"))
                section = CellXfs;
            else if (n == QLatin1String("cellStyleXfs") || n == QLatin1String("dxfs"))
                section = None;
            else if (section == Fonts) {
                // For b and i a missing val counts as on and "0" as off. A colour is taken only
                // when given as rgb; one given as a theme or index leaves the font colour unset.
                if (n == QLatin1String("font"))
                    font = Style{};
                else if (n == QLatin1String("b"))
                    font.bold = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (n == QLatin1String("i"))
                    font.italic = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (n == QLatin1String("sz"))
                    font.fontSize = a.value(QLatin1String("val")).toDouble();
                else if (n == QLatin1String("name"))
                    font.fontName = a.value(QLatin1String("val")).toString();
                else if (n == QLatin1String("color") && a.hasAttribute(QLatin1String("rgb")))
                    font.fontColor = argb(a.value(QLatin1String("rgb")).toString());
            } else if (section == Fills) {
                // patternFill encloses fgColor, so solid is known by the time the colour arrives.
                // Any other pattern leaves the fill empty, and its entry is still appended to keep
                // the later positions right.
                if (n == QLatin1String("fill")) {
                    fill.reset();
                    solid = false;
                } else if (n == QLatin1String("patternFill"))
                    solid = a.value(QLatin1String("patternType")) == QLatin1String("solid");
                else if (n == QLatin1String("fgColor") && solid &&
                         a.hasAttribute(QLatin1String("rgb")))
                    fill = argb(a.value(QLatin1String("rgb")).toString());
            } else if (section == Borders) {
                if (n == QLatin1String("border")) {
                    borderColor.reset();
                    sides = 0;
                } else if (n == QLatin1String("left") || n == QLatin1String("right") ||
                           n == QLatin1String("top") || n == QLatin1String("bottom")) {
                    inSide = n == QLatin1String("left");
                    if (a.hasAttribute(QLatin1String("style")) &&
                        a.value(QLatin1String("style")) != QLatin1String("none")) {
                        // A left side with a line but no rgb colour counts as black; an rgb colour
                        // inside it replaces that below. Lines on left, right and bottom alone
                        // give sides = 3 and no border.
                        ++sides;
                        if (inSide) borderColor = QColor(Qt::black);
                    }
                } else if (n == QLatin1String("color") && inSide &&
                           a.hasAttribute(QLatin1String("rgb")))
                    borderColor = argb(a.value(QLatin1String("rgb")).toString());
            } else if (section == CellXfs) {
                if (n == QLatin1String("xf")) {
                    inXf = true;
                    xf = Xf{};
                    const int fontId = a.value(QLatin1String("fontId")).toInt();
                    const int fillId = a.value(QLatin1String("fillId")).toInt();
                    const int numFmtId = a.value(QLatin1String("numFmtId")).toInt();
                    // QList::value gives a default style for a position outside the list, so a bad
                    // fontId costs the font and nothing else. The font's style is the base that
                    // fill, border and format are added to.
                    xf.style = fonts.value(fontId);
                    if (fillId >= 0 && fillId < fills.size() && fills[fillId])
                        xf.style.fill = fills[fillId];
                    const int borderId = a.value(QLatin1String("borderId")).toInt();
                    if (borderId >= 0 && borderId < borders.size() && borders[borderId])
                        xf.style.border = borders[borderId];
                    const QString code = numFmts.contains(numFmtId) ? numFmts.value(numFmtId)
                                                                    : builtinFormat(numFmtId);
                    // Left unset, numberFormat later reads as General and lets a column's format
                    // show through in effectiveStyle.
                    if (!code.isEmpty()) xf.style.numberFormat = code;
                } else if (n == QLatin1String("alignment") && inXf) {
                    const auto h = a.value(QLatin1String("horizontal"));
                    if (h == QLatin1String("left"))
                        xf.style.hAlign = HAlign::Left;
                    else if (h == QLatin1String("center"))
                        xf.style.hAlign = HAlign::Center;
                    else if (h == QLatin1String("right"))
                        xf.style.hAlign = HAlign::Right;
                    const auto v = a.value(QLatin1String("vertical"));
                    if (v == QLatin1String("top"))
                        xf.style.vAlign = VAlign::Top;
                    else if (v == QLatin1String("center"))
                        xf.style.vAlign = VAlign::Center;
                    else if (v == QLatin1String("bottom"))
                        xf.style.vAlign = VAlign::Bottom;
                }
            }
        } else if (r.isEndElement()) {
            if (section == Fonts && n == QLatin1String("font"))
                fonts << font;
            else if (section == Fills && n == QLatin1String("fill"))
                fills << fill;
            else if (section == Borders && n == QLatin1String("border"))
                borders << (sides == 4 ? borderColor : std::nullopt);
            else if (section == Borders && n == QLatin1String("left"))
                inSide = false;
            else if (section == CellXfs && n == QLatin1String("xf")) {
                sheet.xfs << xf;
                inXf = false;
            } else if (n == QLatin1String("fonts") || n == QLatin1String("fills") ||
                       n == QLatin1String("borders") || n == QLatin1String("cellXfs"))
                section = None;
        }
    }
    failOn(r, QStringLiteral("styles"));
    return sheet;
}

// Fills one sheet in a single forward pass: column widths and styles, cells, merges and page setup
// as they come. strings and styles must be complete by now, because cells hold only positions into
// them.
void readSheet(const QByteArray& xml, Worksheet& ws, const QStringList& strings,
               const StyleSheet& styles, bool date1904) {
    QXmlStreamReader r(xml);
    // Row and column references are optional in the file. Without them a row follows the one
    // before and a cell the one to its left: after C5 a cell with no r is D5.
    int rowNumber = 0, nextColumn = 1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.tokenType() == QXmlStreamReader::DTD)
            throw ExcelError(QStringLiteral("Planilha com DTD recusada"));
        if (!r.isStartElement()) continue;
        const auto n = r.name();
        const auto a = r.attributes();
        if (n == QLatin1String("col")) {
            // A sheet has columns 1 to 16384; a range reaching past either end is cut to them.
            const int first = std::max(a.value(QLatin1String("min")).toInt(), 1);
            const int last = std::min(a.value(QLatin1String("max")).toInt(), kMaxColumn);
            for (int c = first; c <= last; ++c) {
                if (a.hasAttribute(QLatin1String("width"))) {
                    // The file holds the width with the cell padding of the
                    // default font (7-pixel digits, 5 pixels); give back characters.
                    const double w = a.value(QLatin1String("width")).toDouble();
                    // A width of 9.14 is 63.98 pixels; less the 5 of padding and divided by 7 that
                    // is 8.43 characters. Below 12 pixels, one digit and its padding, the value is
                    // taken as it stands.
                    const double chars = w * 7.0 >= 12.0 ? (w * 7.0 - 5.0) / 7.0 : w;
                    ws.setColumnWidth(c, std::round(chars * 100.0) / 100.0);
                }
                // The style is kept for the column and not copied into cells;
                // Worksheet::effectiveStyle puts it beneath each cell's own.
                if (a.hasAttribute(QLatin1String("style")))
                    ws.columnStyle(c) = styles.styleOf(a.value(QLatin1String("style")).toInt());
            }
        } else if (n == QLatin1String("row")) {
            rowNumber = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt()
                                                           : rowNumber + 1;
            nextColumn = 1;
        } else if (n == QLatin1String("c")) {
            int row = rowNumber, column = nextColumn;
            if (a.hasAttribute(QLatin1String("r")) &&
                !parseRef(a.value(QLatin1String("r")).toString(), row, column))
                throw ExcelError(QStringLiteral("Referência de célula inválida"));
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const Style style = styles.styleOf(a.value(QLatin1String("s")).toInt());
            QString v, f, inlineText;
            bool hasValue = false;
            // readElementText leaves the reader on the child's own end tag, so the loop stops only
            // at the end of the cell. On broken XML atEnd ends it, and the outer loop then leads
            // to failOn.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement()) {
                    if (r.name() == QLatin1String("v")) {
                        v = r.readElementText();
                        hasValue = true;
                    } else if (r.name() == QLatin1String("f"))
                        f = r.readElementText();
                    else if (r.name() == QLatin1String("t")) {
                        inlineText += r.readElementText();
                        hasValue = true;
                    }
                }
            }
            // Asking for the style creates the cell, so a cell that is only formatted is kept, and
            // throws when the position is outside the sheet.
            ws.style(row, column) = style;
            // A formula is kept without its stored result, and with the "=" that the file leaves
            // out. An f element with no text counts as no formula, and the cell then keeps its
            // stored value.
            if (!f.isEmpty()) {
                ws.setFormula(row, column, QLatin1Char('=') + f);
                continue;
            }
            if (!hasValue) continue;
            QVariant value;
            if (type == QLatin1String("s"))
                value = strings.value(v.toInt());
            else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
                value = type == QLatin1String("str") ? v : inlineText;
            else if (type == QLatin1String("b"))
                value = v == QLatin1String("1");
            else if (type == QLatin1String("e"))
                value = v;
            else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok)
                    value = v;
                else if (style.numberFormat && looksLikeDate(*style.numberFormat)) {
                    // Dates are stored as day counts; only the format tells them from numbers.
                    // Under "dd/mm/yyyy" 45292 becomes the date 2024-01-01, and 45292.5 the date
                    // and time of noon that day.
                    const QDateTime dt = fromSerial(d, date1904);
                    value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
                } else
                    value = d;
            }
            ws.setValue(row, column, value);
        } else if (n == QLatin1String("mergeCell")) {
            // "A1:B2" splits into two corners. A reference that is not two readable corners is
            // passed over, while merge throws on corners in the wrong order and on ranges that
            // overlap.
            const QStringList refs =
                    a.value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
            int r1, c1, r2, c2;
            if (refs.size() == 2 && parseRef(refs[0], r1, c1) && parseRef(refs[1], r2, c2))
                ws.merge(r1, c1, r2, c2);
        } else if (n == QLatin1String("pageSetup")) {
            ws.setPaperSize(a.value(QLatin1String("paperSize")).toInt());
            ws.setLandscape(a.value(QLatin1String("orientation")) == QLatin1String("landscape"));
        }
    }
    failOn(r, ws.name());
}

// Turns a relationship target into a name inside the ZIP. Targets are relative to xl:
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "../a.xml" gives "a.xml" and
// "/xl/a.xml" gives "xl/a.xml". Further "../" steps are dropped, since nothing lies above the
// root.
QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + QLatin1Char('/') + t;
}

// Reads the parts in the order they depend on each other: the sheet list, the relationships that
// say where each sheet lies, the shared strings and styles, and then the sheets themselves.
Workbook readXlsx(const QString& path) {
    zipfile::Reader zip(path);
    // The cap holds for the workbook as a whole: what its directory declares
    // is checked first, and what is actually inflated counts down as the
    // parts are read, so a directory that lies is caught as well.
    qint64 declared = 0;
    for (const zipfile::Entry& e : zip.entries()) declared += std::max<qint64>(e.size, 0);
    if (declared > kMaxWorkbookBytes) throw ExcelError(tooLargeMessage());
    qint64 left = kMaxWorkbookBytes;
    auto readPart = [&](const QString& name) {
        const QByteArray bytes = zip.read(name, left);
        left -= bytes.size();
        return bytes;
    };
    struct SheetRef {
        QString name, rid;
    };
    QList<SheetRef> refs;
    bool date1904 = false;
    {
        QXmlStreamReader r(readPart(QStringLiteral("xl/workbook.xml")));
        while (!r.atEnd()) {
            r.readNext();
            if (r.tokenType() == QXmlStreamReader::DTD)
                throw ExcelError(QStringLiteral("Planilha com DTD recusada"));
            if (!r.isStartElement()) continue;
            if (r.name() == QLatin1String("sheet")) {
                QString rid;
                // The relationship id carries a namespace prefix, r:id as a rule. Comparing the
                // local name finds it under any prefix and does not mistake sheetId for it.
                for (const auto& at : r.attributes())
                    if (at.name() == QLatin1String("id")) rid = at.value().toString();
                refs.append({r.attributes().value(QLatin1String("name")).toString(), rid});
            } else if (r.name() == QLatin1String("workbookPr")) {
                const auto v = r.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
        }
        failOn(r, QStringLiteral("workbook"));
    }
    QMap<QString, QString> targets;
    {
        QXmlStreamReader r(readPart(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
                targets.insert(
                        r.attributes().value(QLatin1String("Id")).toString(),
                        resolveTarget(r.attributes().value(QLatin1String("Target")).toString()));
        }
        failOn(r, QStringLiteral("rels"));
    }
    const QStringList strings =
            zip.contains(QStringLiteral("xl/sharedStrings.xml"))
                    ? readSharedStrings(readPart(QStringLiteral("xl/sharedStrings.xml")))
                    : QStringList();
    const StyleSheet styles = zip.contains(QStringLiteral("xl/styles.xml"))
                                      ? readStyles(readPart(QStringLiteral("xl/styles.xml")))
                                      : StyleSheet{};
    Workbook wb;
    for (const SheetRef& ref : refs) {
        // A listed sheet that has no part fails the whole reading instead of being left out
        // unnoticed.
        const QString target = targets.value(ref.rid);
        if (target.isEmpty() || !zip.contains(target))
            throw ExcelError(QStringLiteral("Planilha ausente: %1").arg(ref.name));
        Worksheet& ws = wb.addSheet(ref.name);
        readSheet(readPart(target), ws, strings, styles, date1904);
    }
    return wb;
}

// The .xls reading process: beside the executable, as installed and in the
// build tree (the test programs find it in their own folders too).
QString xlsReaderPath() {
    // The link leads to the running executable, and canonicalPath gives the folder of what it
    // points to, whatever the current directory is.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/') +
           QStringLiteral(IVELO_XLS_READER);
}

// Limits of one reading: the file, what the process may use and what it may hand back.
constexpr qint64 kMaxXlsFileBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxXlsOutputBytes = 128LL * 1024 * 1024;
constexpr int kXlsSeconds = 30;
constexpr rlim_t kXlsCpuSeconds = 20;
constexpr rlim_t kXlsAddressSpace = 1024ULL * 1024 * 1024;

QString unreadable(const QString& path, const QString& why) {
    return QStringLiteral("Planilha .xls ilegível: %1 (%2)").arg(path, why);
}

// Runs the reading process with the path as its argument, gathers all of its standard output and
// decodes it only after a normal exit with code 0. A crash or an endless loop on a damaged file
// thus ends the child and becomes an ExcelError here.
Workbook readXls(const QString& path) {
    const QFileInfo info(path);
    if (info.size() > kMaxXlsFileBytes)
        throw ExcelError(QStringLiteral("Planilha grande demais: %1 tem mais de %2 MB")
                                 .arg(path)
                                 .arg(kMaxXlsFileBytes / (1024 * 1024)));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The child gets no input and its error output is dropped. Only standard output is a pipe, and
    // that one is drained in the loop below.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
        // Between fork and exec: only calls that are safe there.
        const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
            rlimit l{soft, hard};
            setrlimit(resource, &l);
        };
        // At the soft limit the system sends SIGXCPU, at the hard one, a second later, SIGKILL,
        // which cannot be caught.
        limit(RLIMIT_CPU, kXlsCpuSeconds, kXlsCpuSeconds + 1);
        limit(RLIMIT_AS, kXlsAddressSpace, kXlsAddressSpace);
        // A size of 0 keeps the child from writing to regular files; pipes are not affected, so
        // its output still gets through.
        limit(RLIMIT_FSIZE, 0, 0);
        limit(RLIMIT_CORE, 0, 0);
        limit(RLIMIT_NOFILE, 32, 32);
    });
    const QString reader = xlsReaderPath();
    p.start(reader, {path});
    if (!p.waitForStarted(10000))
        throw ExcelError(QStringLiteral("Não foi possível ler a planilha %1: o leitor de planilhas "
                                        ".xls (%2) não pôde ser iniciado: %3")
                                 .arg(path, reader, p.errorString()));
    QByteArray out;
    QDeadlineTimer deadline{std::chrono::seconds(kXlsSeconds)};
    bool timedOut = false, tooLarge = false;
    while (p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        // Waits in slices of at most one second, so that the deadline is checked even when the
        // child writes nothing.
        p.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        out += p.readAllStandardOutput();
        if (out.size() > kMaxXlsOutputBytes) {
            tooLarge = true;
            break;
        }
    }
    if (timedOut || tooLarge) {
        p.kill();
        p.waitForFinished(5000);
        if (timedOut)
            throw ExcelError(
                    QStringLiteral(
                            "A leitura da planilha %1 passou de %2 segundos e foi interrompida.")
                            .arg(path)
                            .arg(kXlsSeconds));
        throw ExcelError(QStringLiteral("Planilha grande demais: %1 tem mais de %2 MB de valores")
                                 .arg(path)
                                 .arg(kMaxXlsOutputBytes / (1024 * 1024)));
    }
    // Output that arrived together with the exit is still in the buffer when the loop ends, so it
    // is fetched here and measured again.
    out += p.readAllStandardOutput();
    if (out.size() > kMaxXlsOutputBytes)
        throw ExcelError(QStringLiteral("Planilha grande demais: %1 tem mais de %2 MB de valores")
                                 .arg(path)
                                 .arg(kMaxXlsOutputBytes / (1024 * 1024)));
    // A child ended by a signal, as when it passes its processor limit, reports CrashExit. What it
    // wrote until then is not decoded.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ExcelError(unreadable(
                path, QStringLiteral("o leitor de planilhas parou sem terminar a leitura")));
    return workbookFromXlsFrames(path, out);
}

} // namespace

// The frames as the process wrote them; anything that is not exactly what
// XlsFrames.h describes refuses the whole file.
Workbook workbookFromXlsFrames(const QString& path, const QByteArray& out) {
    using namespace xls;
    const auto garbage = [&] {
        return ExcelError(unreadable(path, QStringLiteral("resposta inválida do leitor")));
    };
    const auto* data = reinterpret_cast<const unsigned char*>(out.constData());
    const qsizetype size = out.size();
    qsizetype at = 0;
    Workbook wb;
    Worksheet* ws = nullptr;
    quint64 cells = 0;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const auto text = [&](const unsigned char* p, qsizetype n) {
        const QString s = utf8.decode(QByteArrayView(p, n));
        if (utf8.hasError()) throw garbage();
        return s;
    };
    while (at < size) {
        // A frame is a tag byte, a length in four bytes and the payload. The header has to fit in
        // what is left before its length is read.
        if (size - at < kHeaderBytes) throw garbage();
        const char tag = static_cast<char>(data[at]);
        const quint64 length = getLe(data + at + 1, 4);
        if (length > kMaxPayload || length > static_cast<quint64>(size - at - kHeaderBytes))
            throw garbage();
        const unsigned char* p = data + at + kHeaderBytes;
        const auto n = static_cast<qsizetype>(length);
        // at moves past the frame before the payload is looked at, so in the cases below at ==
        // size means this was the last one.
        at += kHeaderBytes + n;
        switch (tag) {
        case SheetTag:
            if (n > 1024) throw garbage();
            try {
                ws = &wb.addSheet(text(p, n));
            } catch (const ExcelError& e) {
                // A name no workbook may hold (two sheets of one name, a "/").
                throw ExcelError(unreadable(path, e.Message()));
            }
            break;
        case CellTag: {
            // A cell needs a sheet before it and at least 7 bytes: four for the row, two for the
            // column, one for the kind. The value takes the rest.
            if (!ws || n < 7) throw garbage();
            const quint64 row = getLe(p, 4);
            const quint64 column = getLe(p + 4, 2);
            const auto kind = static_cast<Kind>(p[6]);
            if (row >= kMaxRows || column >= kMaxColumns) throw garbage();
            const unsigned char* v = p + 7;
            const qsizetype vn = n - 7;
            QVariant value;
            switch (kind) {
            case IntCell: {
                if (vn != 8) throw garbage();
                const auto i = static_cast<qint64>(getLe(v, 8));
                // The number travels in eight bytes but is kept as an int, so anything that would
                // not fit is refused instead of cut.
                if (i < INT_MIN || i > INT_MAX) throw garbage();
                value = static_cast<int>(i);
                break;
            }
            case DoubleCell: {
                if (vn != 8) throw garbage();
                const quint64 bits = getLe(v, 8);
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                if (!std::isfinite(d)) throw garbage();
                value = d;
                break;
            }
            case TextCell: value = text(v, vn); break;
            case DateCell: {
                const QDate d = QDate::fromString(text(v, vn), QStringLiteral("yyyy-MM-dd"));
                if (!d.isValid()) throw garbage();
                value = d;
                break;
            }
            case DateTimeCell: {
                const QDateTime d =
                        QDateTime::fromString(text(v, vn), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!d.isValid()) throw garbage();
                value = d;
                break;
            }
            case TimeCell: {
                const QTime t = QTime::fromString(text(v, vn), QStringLiteral("HH:mm:ss"));
                if (!t.isValid()) throw garbage();
                value = t;
                break;
            }
            default: throw garbage();
            }
            // The frames count rows and columns from 0, Worksheet from 1: row 0, column 27 is cell
            // AB1.
            ws->setValue(static_cast<int>(row) + 1, static_cast<int>(column) + 1, value);
            ++cells;
            break;
        }
        case ErrorTag: {
            // Four bytes of code and one for the step, with nothing after them. readXls gets this
            // far only if the process exits with code 0 after sending the frame.
            if (n != 5 || at != size) throw garbage();
            const auto code = static_cast<qint32>(getLe(p, 4));
            if (p[4] == DimensionsStep && code == 0)
                throw ExcelError(unreadable(
                        path, QStringLiteral("dimensões além das de uma planilha do Excel")));
            throw ExcelError(
                    QStringLiteral("Planilha .xls ilegível: %1 (código %2)").arg(path).arg(code));
        }
        case EndTag:
            // Four bytes with the number of sheets and eight with the number of cells. Both must
            // agree with what was built, so a lost sheet or cell frame is noticed.
            if (n != 12 || at != size) throw garbage();
            if (getLe(p, 4) != static_cast<quint64>(wb.sheetCount()) || getLe(p + 4, 8) != cells)
                throw garbage();
            return wb;
        default: throw garbage();
        }
    }
    // The process stopped before its last frame.
    throw garbage();
}

// Chooses the reader by the first bytes, not by the file name: "PK" with 3 and 4 for a ZIP, D0 CF
// 11 E0 for the compound file of the old format. Shorter or other content is refused.
Workbook readWorkbook(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ExcelError(
                QStringLiteral("Não foi possível abrir %1: %2").arg(path, f.errorString()));
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04")) {
        try {
            return readXlsx(path);
        } catch (const zipfile::ZipError& e) {
            // Faults of the ZIP layer become ExcelError, so callers catch the same type as from
            // the .xls branch.
            throw ExcelError(e.Message());
        }
    }
    if (magic.startsWith("\xD0\xCF\x11\xE0")) return readXls(path);
    throw ExcelError(QStringLiteral("Arquivo não é uma planilha do Excel: %1").arg(path));
}

} // namespace excel
