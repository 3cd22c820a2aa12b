#include "Export.h"
#include "Error.h"
#include "Format.h"
#include "Painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace report {

namespace {

QPageLayout layoutFor(const QSizeF& sizeMm) {
    // QPageSize is kept in portrait; the orientation says how the page lies.
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A spreadsheet opening the file runs a cell that starts with =, +, - or @ as a
// formula; text cells get a leading apostrophe so they stay text. Numbers keep
// their sign: they were printed from a typed value, not from what someone typed.
QString csvField(const ExportCell& c) {
    QString s = c.text;
    const Value::Type t = c.value.type();
    const bool numero = t == Value::Type::Int || t == Value::Type::Money || t == Value::Type::Float;
    static const QString ativos = QStringLiteral("=+-@\t\r");
    if (!numero && !s.isEmpty() && ativos.contains(s.front())) s.prepend(QLatin1Char('\''));
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The spreadsheet number format matching a report display format.
QString xlsxNumberFormat(const ExportCell& c) {
    const QString& f = c.format;
    if (f.isEmpty())
        return c.value.type() == Value::Type::Money ? QStringLiteral("#,##0.00") : QString();
    static const QRegularExpression printf(QStringLiteral("%-?\\d*(?:\\.(\\d+))?([mnfdMNFD])"));
    const QRegularExpressionMatch m = printf.match(f);
    if (m.hasMatch()) {
        const QChar kind = m.captured(2).at(0).toLower();
        const int dec = m.captured(1).isEmpty() ? (kind == QLatin1Char('d') ? 0 : 2)
                                                : m.captured(1).toInt();
        QString num = (kind == QLatin1Char('f') ? QStringLiteral("0") : QStringLiteral("#,##0"));
        if (dec > 0) num += QLatin1Char('.') + QString(dec, QLatin1Char('0'));
        if (kind == QLatin1Char('m')) return QStringLiteral("\"R$ \"") + num;
        return num;
    }
    if (f.startsWith(QLatin1Char('%'))) return {}; // general and text specifiers: the cell's own
    if (!format::isDatePattern(f)) return f; // pictures such as "#,##0.00" read the same in both
    return {};
}

QString sheetNameFor(const QString& name) {
    QString s = name;
    s.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    s = s.left(31).trimmed();
    return s.isEmpty() ? QStringLiteral("Relatorio") : s;
}

} // namespace

namespace {
PageAt pagesOf(const Document& doc) {
    return [&doc](int i) { return doc.pages[static_cast<size_t>(i)]; };
}
} // namespace

void writePdf(const Document& doc, const QString& path, const QString& title) {
    writePdf(doc.pageCount(), pagesOf(doc), path, title);
}

void writeCsv(const Document& doc, const QString& path) { writeCsv(doc.rows, path); }

void writeXlsx(const Document& doc, const QString& path, const QString& sheetName) {
    writeXlsx(doc.rows, path, sheetName);
}

QStringList writeJpeg(const Document& doc, const QString& path, double dpi) {
    return writeJpeg(doc.pageCount(), pagesOf(doc), path, dpi);
}

bool printDocument(const Document& doc, QPrinter& printer) {
    return printPages(doc.pageCount(), pagesOf(doc), printer);
}

void writePdf(int pageCount, const PageAt& pageAt, const QString& path, const QString& title) {
    {
        // QPdfWriter says nothing when it cannot create the file; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(
                    QStringLiteral("cannot write \"%1\": %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Ivelo"));
    writer.setTitle(title);
    writer.setResolution(1200);
    Page page = pageCount > 0 ? pageAt(0) : Page{QSizeF(210, 297), {}, {}};
    writer.setPageLayout(layoutFor(page.size));
    QPainter painter;
    if (!painter.begin(&writer)) throw ReportError(QStringLiteral("cannot write \"%1\"").arg(path));
    const double k = writer.resolution() / 25.4;
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0) {
            page = pageAt(i);
            writer.setPageLayout(layoutFor(page.size));
            writer.newPage();
        }
        paintPage(painter, page, k);
    }
    if (!painter.end()) throw ReportError(QStringLiteral("cannot write \"%1\"").arg(path));
}

void writeCsv(const std::vector<ExportRow>& rows, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("cannot write \"%1\": %2").arg(path, f.errorString()));
    QByteArray out("\xEF\xBB\xBF");
    for (const ExportRow& r : rows) {
        QStringList fields;
        for (const ExportCell& c : r.cells) fields << csvField(c);
        out += fields.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    }
    f.write(out);
    if (!f.commit())
        throw ReportError(QStringLiteral("cannot write \"%1\": %2").arg(path, f.errorString()));
}

void writeXlsx(const std::vector<ExportRow>& rows, const QString& path, const QString& sheetName) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) throw ReportError(QStringLiteral("cannot write \"%1\"").arg(path));
    const QByteArray sheet = sheetNameFor(sheetName).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    QHash<QString, lxw_format*> numberFormats;
    std::vector<double> widths;
    lxw_row_t row = 0;
    for (const ExportRow& r : rows) {
        for (size_t ci = 0; ci < r.cells.size(); ++ci) {
            const ExportCell& c = r.cells[ci];
            const auto col = static_cast<lxw_col_t>(ci);
            if (widths.size() <= ci) widths.resize(ci + 1, 8);
            widths[ci] = std::max(widths[ci], std::min(60.0, c.text.size() * 1.1 + 2));
            if (r.header) {
                worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), bold);
                continue;
            }
            switch (c.value.type()) {
            case Value::Type::Int:
            case Value::Type::Money:
            case Value::Type::Float: {
                const QString nf = xlsxNumberFormat(c);
                lxw_format* fmt = nullptr;
                if (!nf.isEmpty()) {
                    fmt = numberFormats.value(nf);
                    if (!fmt) {
                        fmt = workbook_add_format(wb);
                        format_set_num_format(fmt, nf.toUtf8().constData());
                        numberFormats.insert(nf, fmt);
                    }
                }
                worksheet_write_number(ws, row, col, c.value.toDouble(), fmt);
                break;
            }
            case Value::Type::Date:
            case Value::Type::DateTime: {
                const QDateTime dt = c.value.toDateTime();
                lxw_datetime v{dt.date().year(),   dt.date().month(),
                               dt.date().day(),    dt.time().hour(),
                               dt.time().minute(), static_cast<double>(dt.time().second())};
                const bool hasTime = dt.time() != QTime(0, 0);
                worksheet_write_datetime(ws, row, col, &v, hasTime ? dateTime : date);
                break;
            }
            default:
                if (!c.text.isEmpty())
                    worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), nullptr);
                break;
            }
        }
        ++row;
    }
    for (size_t ci = 0; ci < widths.size(); ++ci)
        worksheet_set_column(ws, static_cast<lxw_col_t>(ci), static_cast<lxw_col_t>(ci), widths[ci],
                             nullptr);
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("cannot write \"%1\": %2")
                                  .arg(path, QString::fromLatin1(lxw_strerror(err))));
}

QStringList writeJpeg(int pageCount, const PageAt& pageAt, const QString& path, double dpi) {
    QStringList written;
    const QFileInfo info(path);
    for (int i = 0; i < pageCount; ++i) {
        const QString file = pageCount == 1
                                     ? path
                                     : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                                   .arg(info.completeBaseName())
                                                                   .arg(i + 1)
                                                                   .arg(info.suffix()));
        if (!renderPageImage(pageAt(i), dpi).save(file, "JPEG", 90))
            throw ReportError(QStringLiteral("cannot write \"%1\"").arg(file));
        written << file;
    }
    return written;
}

bool printPages(int pageCount, const PageAt& pageAt, QPrinter& printer) {
    if (pageCount <= 0) return true;
    printer.setFullPage(true);
    // The pages the user chose in the print dialog (all when none were named).
    const QPageRanges ranges =
            printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    std::vector<int> chosen;
    for (int i = 0; i < pageCount; ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1)) chosen.push_back(i);
    if (chosen.empty()) return true;
    Page page = pageAt(chosen.front());
    printer.setPageLayout(layoutFor(page.size));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double k = printer.resolution() / 25.4;
    for (size_t n = 0; n < chosen.size(); ++n) {
        if (n > 0) {
            page = pageAt(chosen[n]);
            printer.setPageLayout(layoutFor(page.size));
            printer.newPage();
        }
        paintPage(painter, page, k);
    }
    return painter.end();
}

} // namespace report
