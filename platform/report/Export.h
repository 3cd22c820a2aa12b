#pragma once
// Files and printers a prepared report goes to. Every writer throws
// ReportError when the file cannot be written.
#include "Document.h"

#include <functional>

class QPrinter;

namespace report {

// Vector PDF: texts stay texts (searchable, selectable).
void writePdf(const Document& doc, const QString& path, const QString& title = {});
// The data rows (and the column headings) as text, ";" between fields,
// UTF-8 with a byte-order mark and CR LF line ends, as spreadsheets open it.
void writeCsv(const Document& doc, const QString& path);
// The same rows as a workbook; numbers, money and dates stay typed.
void writeXlsx(const Document& doc, const QString& path, const QString& sheetName = {});
// Every page as a JPEG picture: `path` itself for a one-page report, otherwise
// "name_1.jpg", "name_2.jpg"... beside it. Returns the files written.
QStringList writeJpeg(const Document& doc, const QString& path, double dpi = 150);
// Every page on an already configured printer. Returns false when the printer
// could not be started.
bool printDocument(const Document& doc, QPrinter& printer);

// The same outputs fed one page at a time (0-based), so that only the page
// being written is held.
using PageAt = std::function<Page(int index)>;
void writePdf(int pageCount, const PageAt& pageAt, const QString& path, const QString& title = {});
QStringList writeJpeg(int pageCount, const PageAt& pageAt, const QString& path, double dpi = 150);
bool printPages(int pageCount, const PageAt& pageAt, QPrinter& printer);
void writeCsv(const std::vector<ExportRow>& rows, const QString& path);
void writeXlsx(const std::vector<ExportRow>& rows, const QString& path,
               const QString& sheetName = {});

} // namespace report
