/*
 * Holds a workbook in memory as sheets of sparse cells and writes it out as .xlsx through
 * libxlsxwriter. Rows and columns count from 1 here and become 0-based only at the library calls.
 * A style's unset fields fall back to the column's, and effectiveStyle joins the two for display,
 * width fitting and saving alike. save sets columns, merges and cells sheet by sheet, shares one
 * library format among equal styles, and removes the file if a step fails. The helpers around it
 * convert dates, colours and number formats between Excel, Qt and Brazilian notation.
 */
#include "Workbook.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QUrl>
#include <cmath>
#include <xlsxwriter.h>

namespace excel {

// ------------------------------------------------------------------ styles

Style Style::overlaid(const Style& top) const {
    // Only fields that are set in top replace those below, so an explicit bold = false over a bold
    // column gives plain text, while an unset bold leaves it bold. A field added to Style has to
    // be added here, in operator== and in FormatCache::key.
    Style s = *this;
    if (top.fontName) s.fontName = top.fontName;
    if (top.fontSize) s.fontSize = top.fontSize;
    if (top.bold) s.bold = top.bold;
    if (top.italic) s.italic = top.italic;
    if (top.fontColor) s.fontColor = top.fontColor;
    if (top.fill) s.fill = top.fill;
    if (top.numberFormat) s.numberFormat = top.numberFormat;
    if (top.hAlign) s.hAlign = top.hAlign;
    if (top.vAlign) s.vAlign = top.vAlign;
    if (top.border) s.border = top.border;
    return s;
}

// Unset and set to the default are different here: bold = false does not equal an unset bold.
// FormatCache::get uses this to find a style with nothing set.
bool Style::operator==(const Style& o) const {
    return fontName == o.fontName && fontSize == o.fontSize && bold == o.bold &&
           italic == o.italic && fontColor == o.fontColor && fill == o.fill &&
           numberFormat == o.numberFormat && hAlign == o.hAlign && vAlign == o.vAlign &&
           border == o.border;
}

QColor colorFromBgr(int bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

int colorToBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// ------------------------------------------------------------------ dates

static const QDateTime& epoch1900() {
    // Day 0 is 30 December 1899, so that serials match Excel's, which counts a 29 February 1900
    // that never was. They agree from 61, 1 March 1900, onwards.
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}

double toSerial(const QDateTime& dt) {
    // The clock reading is taken as if it were UTC, so a change to summer time between the two
    // dates adds no hour. Noon on 2024-01-01 gives 45292.5.
    const QDateTime local(dt.date(), dt.time(), Qt::UTC);
    return static_cast<double>(epoch1900().msecsTo(local)) / 86400000.0;
}

QDateTime fromSerial(double serial, bool date1904) {
    // Workbooks of the 1904 system count from 1 January 1904, which is day 1462 here.
    if (date1904) serial += 1462;
    // Rounding to whole milliseconds removes the small error of a binary fraction, so that whole
    // seconds come out whole and readSheet can recognise midnight by comparing.
    const qint64 ms = std::llround(serial * 86400000.0);
    const QDateTime utc = epoch1900().addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

// ------------------------------------------------------------------ formats

QString formatFromLocal(const QString& local) {
    // Brazilian Excel swaps the decimal and grouping signs and writes the year as "a".
    QString out;
    // Letters that are no format code gather here and are written out in quotes as literal text.
    // "R$ #.##0,00" becomes the quoted "R$ " followed by #,##0.00, and "dd/mm/aaaa" becomes
    // "dd/mm/yyyy".
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        out += QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QChar c = local.at(i);
        if (c == QLatin1Char('"')) {
            // What is already quoted is copied unchanged, so a comma or an "a" inside it is not
            // translated. Without a closing quote the rest of the text is copied.
            flushLiteral();
            const qsizetype end = local.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? local.size() : end + 1;
            out += local.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('[')) {
            flushLiteral();
            const qsizetype end = local.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype stop = end < 0 ? local.size() : end + 1;
            out += local.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('\\') && i + 1 < local.size()) {
            flushLiteral();
            out += local.mid(i, 2);
            ++i;
        } else if (c == QLatin1Char('.')) {
            flushLiteral();
            out += QLatin1Char(',');
        } else if (c == QLatin1Char(',')) {
            flushLiteral();
            out += QLatin1Char('.');
        } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
            flushLiteral();
            out += QLatin1Char('y');
        } else if (c.isLetter() && !QStringLiteral("dDmMhHsSeE").contains(c)) {
            literal += c;
        } else if (!literal.isEmpty() && (c == QLatin1Char('$') || c == QLatin1Char(' '))) {
            literal += c;
        } else {
            flushLiteral();
            out += c;
        }
    }
    flushLiteral();
    return out;
}

namespace {

// Tells for display whether a format shows a date, after leaving out quoted, escaped and bracketed
// parts. A d, y, h or s is enough; m alone counts only when no digit placeholder is left.
bool isDateFormat(const QString& code) {
    QString stripped;
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) break;
            i = end;
            continue;
        }
        stripped += c.toLower();
    }
    if (stripped == QLatin1String("general")) return false;
    for (QChar c : stripped)
        if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('h') ||
            c == QLatin1Char('s'))
            return true;
    return stripped.contains(QLatin1Char('m')) && !stripped.contains(QLatin1Char('0')) &&
           !stripped.contains(QLatin1Char('#'));
}

// An Excel date code as a Qt date-time pattern ("dd/mm/yyyy hh:mm" -> "dd/MM/yyyy HH:mm").
QString qtDatePattern(const QString& code) {
    QString out;
    // Set by an hour and cleared by the next m, so in "hh:mm dd/mm" the first mm is minutes and
    // the second months: "HH:mm dd/MM".
    bool afterHour = false;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code.at(i).toLower();
        qsizetype n = 1;
        while (i + n < code.size() && code.at(i + n).toLower() == c) ++n;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            const QString lit = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            out += QLatin1Char('\'') + lit + QLatin1Char('\'');
            i = end < 0 ? code.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('d'))
            out += QString(n, QLatin1Char('d'));
        else if (c == QLatin1Char('y'))
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == QLatin1Char('h')) {
            out += QString(std::min<qsizetype>(n, 2), QLatin1Char('H'));
            afterHour = true;
        } else if (c == QLatin1Char('s'))
            out += QString(std::min<qsizetype>(n, 2), QLatin1Char('s'));
        else if (c == QLatin1Char('m')) {
            // Minutes right after hours or right before seconds, months otherwise.
            qsizetype j = i + n;
            while (j < code.size() &&
                   (code.at(j) == QLatin1Char(':') || code.at(j) == QLatin1Char(' ')))
                ++j;
            const bool beforeSeconds = j < code.size() && code.at(j).toLower() == QLatin1Char('s');
            out += (afterHour || beforeSeconds)
                           ? QString(std::min<qsizetype>(n, 2), QLatin1Char('m'))
                           : QString(n, QLatin1Char('M'));
            afterHour = false;
        } else {
            out += QString(n, code.at(i));
        }
        i += n;
    }
    return out;
}

// Shows a number in Brazilian notation: literal text around one group of digits, with a comma for
// decimals and a dot for thousands. 1234567.5 under "#,##0.00" gives "1.234.567,50".
QString formatNumber(double v, const QString& code) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString section = code.section(QLatin1Char(';'), 0, 0);
    if (v < 0 && code.contains(QLatin1Char(';'))) {
        // The second section carries its own mark for negatives, so the sign is taken off: -5
        // under "0.00;(0.00)" gives "(5,00)".
        section = code.section(QLatin1Char(';'), 1, 1);
        v = -v;
    }
    if (section.isEmpty() || section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        section == QLatin1String("@")) {
        // Fifteen significant digits, which hides the binary remainder: 0.1 + 0.2 shows as "0,3".
        QString s = QString::number(v, 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // Literal text before and after the digits; the digits' own shape.
    QString prefix, suffix, digits;
    bool inQuote = false, seenDigit = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && c == QLatin1Char('\\') && i + 1 < section.size()) {
            (seenDigit ? suffix : prefix) += section.at(++i);
            continue;
        }
        if (!inQuote && (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
                         c == QLatin1Char('.'))) {
            if (!suffix.isEmpty()) {
                suffix += c;
                continue;
            }
            seenDigit = true;
            digits += c;
            continue;
        }
        if (!inQuote && c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            i = end < 0 ? section.size() : end;
            continue;
        }
        (seenDigit ? suffix : prefix) += c;
    }
    if (suffix.contains(QLatin1Char('%')) || prefix.contains(QLatin1Char('%'))) v *= 100;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    // Places after the dot, leaving out commas: "#,##0.00" has eight signs with the dot at 5, so 8
    // - 5 - 1 = 2.
    const int decimals = dot < 0 ? 0
                                 : static_cast<int>(digits.size() - dot - 1 -
                                                    digits.mid(dot + 1).count(QLatin1Char(',')));
    const bool grouping = digits.left(dot < 0 ? digits.size() : dot).contains(QLatin1Char(','));
    QString number = br.toString(v, 'f', decimals);
    // The locale groups by itself, so without a comma in the integer part the separators are taken
    // out again.
    if (!grouping) number.remove(br.groupSeparator());
    return prefix + number + suffix;
}

} // namespace

// ------------------------------------------------------------------ sheet

Cell& Worksheet::at(int row, int column) {
    // setValue, setFormula and style all go through this check. 1048576 rows and 16384 columns are
    // the size of an .xlsx sheet. A valid position that has no cell yet gets one.
    if (row < 1 || column < 1 || row > 1048576 || column > 16384)
        throw ExcelError(QStringLiteral("Célula fora da planilha: linha %1, coluna %2")
                                 .arg(row)
                                 .arg(column));
    return m_cells[{row, column}];
}

// setValue and setFormula each clear what the other sets and leave the style alone, so a cell ends
// up with one of the two. Code that reads cells tests the formula first.
void Worksheet::setValue(int row, int column, const QVariant& value) {
    Cell& c = at(row, column);
    c.value = value;
    c.formula.clear();
}

void Worksheet::setFormula(int row, int column, const QString& formula) {
    Cell& c = at(row, column);
    c.formula = formula;
    c.value = QVariant();
}

// Creates the cell if needed, so asking for a style can raise lastRow and lastColumn. For reading,
// use effectiveStyle.
Style& Worksheet::style(int row, int column) { return at(row, column).style; }

Style Worksheet::effectiveStyle(int row, int column) const {
    Style s = m_columnStyles.value(column);
    if (const Cell* c = cell(row, column)) s = s.overlaid(c->style);
    return s;
}

const Cell* Worksheet::cell(int row, int column) const {
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

QVariant Worksheet::value(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? c->value : QVariant();
}

QString Worksheet::formula(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? c->formula : QString();
}

QString Worksheet::text(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c) return {};
    if (!c->formula.isEmpty()) return c->formula;
    const QVariant& v = c->value;
    if (v.isNull()) return {};
    const QString fmt =
            effectiveStyle(row, column).numberFormat.value_or(QStringLiteral("General"));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate:
        // A date under a format that shows no date would come out as nonsense, so it falls back to
        // day, month and year. The C locale gives month names in English.
        return QLocale::c().toString(
                v.toDate(), qtDatePattern(isDateFormat(fmt) ? fmt : QStringLiteral("dd/mm/yyyy")));
    case QMetaType::QDateTime:
        return QLocale::c().toString(
                v.toDateTime(),
                qtDatePattern(isDateFormat(fmt) ? fmt : QStringLiteral("dd/mm/yyyy hh:mm:ss")));
    default: break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    // A plain number under a date format is read as a serial: 45292 under "dd/mm/yyyy" shows
    // "01/01/2024".
    if (isDateFormat(fmt)) return QLocale::c().toString(fromSerial(d), qtDatePattern(fmt));
    return formatNumber(d, fmt);
}

int Worksheet::lastRow() const {
    int r = 0;
    for (const auto& [k, c] : m_cells) r = std::max(r, k.first);
    return r;
}

int Worksheet::lastColumn() const {
    int col = 0;
    for (const auto& [k, c] : m_cells) col = std::max(col, k.second);
    return col;
}

// Takes ranges of at least two cells, first corner first. Two ranges are apart when one ends
// before the other begins, in rows or in columns; A1:B2 and B2:C3 share B2, so the second is
// refused.
void Worksheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    if (firstRow < 1 || firstColumn < 1 || lastRow < firstRow || lastColumn < firstColumn ||
        (firstRow == lastRow && firstColumn == lastColumn))
        throw ExcelError(QStringLiteral("Intervalo inválido para mesclar"));
    for (const Range& r : m_merges)
        if (!(lastRow < r.firstRow || firstRow > r.lastRow || lastColumn < r.firstColumn ||
              firstColumn > r.lastColumn))
            throw ExcelError(QStringLiteral("Intervalos mesclados se sobrepõem"));
    m_merges.append({firstRow, firstColumn, lastRow, lastColumn});
}

std::optional<double> Worksheet::columnWidth(int column) const {
    auto it = m_widths.find(column);
    if (it == m_widths.end()) return std::nullopt;
    return it.value();
}

// Estimates widths from the number of characters, without measuring a font. Columns with content
// get a new width even if one was set; columns with nothing to show keep theirs.
void Worksheet::autoFitColumns() {
    QMap<int, double> widest;
    for (const auto& [key, c] : m_cells) {
        const auto [row, column] = key;
        bool merged = false;
        for (const Range& r : m_merges)
            if (row >= r.firstRow && row <= r.lastRow && column >= r.firstColumn &&
                column <= r.lastColumn)
                merged = true;
        // A merged text spreads over several columns, so it must not widen the first alone.
        if (merged) continue;
        const Style s = effectiveStyle(row, column);
        QString shown = text(row, column);
        // A formula shows its result, which nobody computes here: a number's width.
        if (!c.formula.isEmpty())
            shown = formatNumber(9999999.99, s.numberFormat.value_or(QStringLiteral("General")));
        qsizetype chars = 0;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            chars = std::max(chars, line.size());
        if (chars == 0) continue;
        // Widths are in characters of an 11-point font. Ten characters in bold at 22 points take
        // 10 * 2 * 1.1 + 1 = 23, the 1 being extra room.
        const double scale =
                s.fontSize.value_or(11.0) / 11.0 * (s.bold.value_or(false) ? 1.1 : 1.0);
        const double width = static_cast<double>(chars) * scale + 1.0;
        widest[column] = std::max(widest.value(column), width);
    }
    // Rounded to hundredths and held to 255, the widest column Excel allows.
    for (auto it = widest.begin(); it != widest.end(); ++it)
        m_widths[it.key()] = std::min(255.0, std::round(it.value() * 100) / 100);
}

// ------------------------------------------------------------------ workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// Takes the lowest free number, comparing without case as insertSheet does, or the name offered
// here could be refused there.
QString Workbook::freeName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Planilha%1").arg(n);
        bool used = false;
        for (const auto& s : m_sheets)
            if (s->name().compare(name, Qt::CaseInsensitive) == 0) used = true;
        if (!used) return name;
    }
}

Worksheet& Workbook::addSheet(const QString& name) { return insertSheet(sheetCount(), name); }

// An empty name gets a free one. The rules are Excel's: at most 31 characters, none of the
// forbidden signs, no apostrophe at either end, no two names that differ only in case. All checks
// come before the insertion, so a refused name leaves the workbook as it was.
Worksheet& Workbook::insertSheet(int index, const QString& name) {
    const QString n = name.isEmpty() ? freeName() : name;
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    if (n.size() > 31 ||
        std::any_of(n.begin(), n.end(), [](QChar c) { return forbidden.contains(c); }) ||
        n.startsWith(QLatin1Char('\'')) || n.endsWith(QLatin1Char('\'')))
        throw ExcelError(QStringLiteral("Nome de planilha inválido: %1").arg(n));
    for (const auto& s : m_sheets)
        if (s->name().compare(n, Qt::CaseInsensitive) == 0)
            throw ExcelError(QStringLiteral("Planilha repetida: %1").arg(n));
    index = std::clamp(index, 0, sheetCount());
    // Each sheet has its own allocation, so references handed out earlier stay valid when the list
    // grows or shifts.
    auto it = m_sheets.insert(m_sheets.begin() + index, std::make_unique<Worksheet>(n));
    return **it;
}

Worksheet* Workbook::sheet(const QString& name) {
    for (auto& s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

namespace {

// The library formats of one save, one for each distinct look, however many cells use it. The
// formats belong to wb and are freed by workbook_close, so the cache must not be used after it.
struct FormatCache {
    lxw_workbook* wb;
    std::map<QString, lxw_format*> formats;

    // Joins all fields in a fixed order. Unset and false give the same key for bold and italic, as
    // do unset and General for the horizontal alignment, because the format they lead to is the
    // same.
    static QString key(const Style& s) {
        QString k;
        k += s.fontName.value_or(QString()) + QLatin1Char('|');
        k += s.fontSize ? QString::number(*s.fontSize) : QString();
        k += QLatin1Char('|') + QString::number(s.bold.value_or(false)) +
             QString::number(s.italic.value_or(false));
        k += QLatin1Char('|') + (s.fontColor ? s.fontColor->name() : QString());
        k += QLatin1Char('|') + (s.fill ? s.fill->name() : QString());
        k += QLatin1Char('|') + s.numberFormat.value_or(QString());
        k += QLatin1Char('|') +
             QString::number(static_cast<int>(s.hAlign.value_or(HAlign::General)));
        k += QLatin1Char('|') +
             (s.vAlign ? QString::number(static_cast<int>(*s.vAlign)) : QString());
        k += QLatin1Char('|') + (s.border ? s.border->name() : QString());
        return k;
    }

    lxw_format* get(const Style& s) {
        // A null format has the library write the cell without one.
        if (s == Style{}) return nullptr;
        const QString k = key(s);
        auto it = formats.find(k);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (s.fontName) format_set_font_name(f, s.fontName->toUtf8().constData());
        if (s.fontSize) format_set_font_size(f, *s.fontSize);
        if (s.bold.value_or(false)) format_set_bold(f);
        if (s.italic.value_or(false)) format_set_italic(f);
        if (s.fontColor)
            format_set_font_color(f, static_cast<lxw_color_t>(s.fontColor->rgb() & 0xffffff));
        if (s.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, static_cast<lxw_color_t>(s.fill->rgb() & 0xffffff));
        }
        if (s.numberFormat) format_set_num_format(f, s.numberFormat->toUtf8().constData());
        if (s.hAlign) {
            switch (*s.hAlign) {
            case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
            case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
            case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
            case HAlign::General: break;
            }
        }
        if (s.vAlign) {
            switch (*s.vAlign) {
            case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
            case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
            case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
            }
        }
        if (s.border) {
            format_set_border(f, LXW_BORDER_THIN);
            // 0 means "no colour" to the writer: black has its own value.
            const lxw_color_t cor = static_cast<lxw_color_t>(s.border->rgb() & 0xffffff);
            format_set_border_color(f, cor == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : cor);
        }
        formats.emplace(k, f);
        return f;
    }
};

void check(lxw_error e, const QString& where) {
    if (e != LXW_NO_ERROR)
        throw ExcelError(where + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(e)));
}

void writeCell(lxw_worksheet* ws, const Worksheet& sheet, int row, int column, const Cell& c,
               FormatCache& formats) {
    const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
    const lxw_col_t col = static_cast<lxw_col_t>(column - 1);
    // A cell's format in the file replaces the column's completely, so the two are joined before
    // writing. This is a copy; the date cases below may add a format to it.
    Style s = sheet.effectiveStyle(row, column);
    const QString where = QStringLiteral("%1!R%2C%3").arg(sheet.name()).arg(row).arg(column);
    if (!c.formula.isEmpty()) {
        check(worksheet_write_formula(ws, r, col, c.formula.toUtf8().constData(), formats.get(s)),
              where);
        return;
    }
    const QVariant& v = c.value;
    // A cell without a value is written only when it has a format; otherwise nothing is stored.
    if (v.isNull()) {
        if (lxw_format* f = formats.get(s)) check(worksheet_write_blank(ws, r, col, f), where);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(ws, r, col, v.toBool() ? 1 : 0, formats.get(s)), where);
        return;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        check(worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), formats.get(s)),
              where);
        return;
    case QMetaType::QDate:
        // Stored as a bare number, a date needs a date format to be recognised: 2024-01-01 is
        // written as 45292 and would show as that.
        if (!s.numberFormat) s.numberFormat = QStringLiteral("dd/mm/yyyy");
        check(worksheet_write_number(ws, r, col, toSerial(QDateTime(v.toDate(), QTime(0, 0))),
                                     formats.get(s)),
              where);
        return;
    case QMetaType::QDateTime:
        if (!s.numberFormat) s.numberFormat = QStringLiteral("dd/mm/yyyy hh:mm:ss");
        check(worksheet_write_number(ws, r, col, toSerial(v.toDateTime()), formats.get(s)), where);
        return;
    default: break;
    }
    // Integers and doubles go out as numbers. A value with no finite number, such as NaN or a time
    // of day, is written as text.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d))
        check(worksheet_write_number(ws, r, col, d, formats.get(s)), where);
    else
        check(worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), formats.get(s)),
              where);
}

} // namespace

void Workbook::save(const QString& path) const {
    if (m_sheets.empty()) throw ExcelError(QStringLiteral("Pasta de trabalho sem planilhas"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    // Keeps the sheet in memory until the end. Row-by-row mode would need the rows in order, while
    // here the merges are written before the cells.
    options.constant_memory = LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) throw ExcelError(QStringLiteral("Não foi possível criar %1").arg(path));
    FormatCache formats{wb, {}};
    try {
        for (const auto& sheetPtr : m_sheets) {
            const Worksheet& sheet = *sheetPtr;
            lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name().toUtf8().constData());
            if (!ws)
                throw ExcelError(QStringLiteral("Nome de planilha inválido: %1").arg(sheet.name()));
            if (sheet.paperSize() > 0)
                worksheet_set_paper(ws, static_cast<uint8_t>(sheet.paperSize()));
            if (sheet.landscape()) worksheet_set_landscape(ws);
            // Columns with a style or a width, each once. worksheet_set_column sets both together,
            // so a second call for the same column would undo the first.
            QList<int> columns = sheet.columnStyles().keys();
            for (int c : sheet.columnWidths().keys())
                if (!columns.contains(c)) columns << c;
            for (int c : columns) {
                const double width = sheet.columnWidth(c).value_or(LXW_DEF_COL_WIDTH);
                check(worksheet_set_column(ws, static_cast<lxw_col_t>(c - 1),
                                           static_cast<lxw_col_t>(c - 1), width,
                                           formats.get(sheet.columnStyles().value(c))),
                      sheet.name());
            }
            // Merges come before the cells: the library puts an empty text in the first cell and
            // blanks in the others, and writeCell then writes the real content over them. The
            // other way round the value would be lost.
            for (const Range& m : sheet.merges()) {
                check(worksheet_merge_range(
                              ws, static_cast<lxw_row_t>(m.firstRow - 1),
                              static_cast<lxw_col_t>(m.firstColumn - 1),
                              static_cast<lxw_row_t>(m.lastRow - 1),
                              static_cast<lxw_col_t>(m.lastColumn - 1), "",
                              formats.get(sheet.effectiveStyle(m.firstRow, m.firstColumn))),
                      sheet.name());
            }
            for (const auto& [key, c] : sheet.cells())
                writeCell(ws, sheet, key.first, key.second, c, formats);
        }
    } catch (...) {
        // Nothing half-written stays behind under the requested name.
        workbook_close(wb);
        // Comes after closing, because workbook_close is what writes the file as it frees the
        // workbook.
        QFile::remove(path);
        throw;
    }
    // The file is written only now, so a full disk or a missing permission shows up here.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(path);
        throw ExcelError(QStringLiteral("Não foi possível gravar %1: %2")
                                 .arg(path, QString::fromUtf8(lxw_strerror(e))));
    }
}

// ------------------------------------------------------------------ opening

namespace {
FileOpener& opener() {
    static FileOpener o;
    return o;
}
} // namespace

// Replaces the desktop for every later openFile; an empty opener brings the desktop back.
void setFileOpener(FileOpener o) { opener() = std::move(o); }

bool openFile(const QString& path) {
    if (opener()) return opener()(path);
    // Without a screen there is no desktop program to show the file in.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace excel
