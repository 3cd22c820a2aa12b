#pragma once
// PDF files made elsewhere (a fiscal document a gateway hands out) shown on
// paper through Qt's PDF renderer: each page is drawn as a picture at the
// printer's resolution, sized as the file's page.
#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

namespace report {

// The number of pages of a PDF file; throws ReportError when it cannot be read.
int pdfPageCount(const QString& path);
// One page (0-based) as a picture at `dpi`; throws ReportError when the file
// cannot be read or has no such page.
QImage renderPdfPage(const QString& path, int page, double dpi);
// Every page on an already configured printer, each on a page of its own
// size. Throws ReportError when the file cannot be read; false when the
// printer could not be started.
bool printPdf(const QString& path, QPrinter& printer);
// The file on the default printer, or on the one the user picks in the print
// dialog (through the report hooks). A failure is told through the hooks'
// error and returns false; so does a dialog the user cancels, silently.
bool printPdfFile(const QString& path, bool showDialog, QWidget* parent = nullptr);

} // namespace report
