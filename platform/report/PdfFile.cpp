/*
 * Opens finished PDF files with QPdfDocument, turns their pages into pictures and prints those
 * pictures. Each public function takes a path and loads the file anew, and a file that cannot be
 * used raises ReportError. printPdfFile is the outermost step: it prepares the printer, may ask
 * the user, calls printPdf and turns errors into a hook message and false. Page numbers are
 * 0-based in the code and 1-based in messages, dialogs and print ranges.
 */
#include "PdfFile.h"
#include "Error.h"
#include "Report.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Pictures above this resolution only make the print job heavier.
constexpr double MaxPrintDpi = 300;

// A file that loads but has no pages is refused as well, so callers can count on a first page.
void open(QPdfDocument& doc, const QString& path) {
    const QPdfDocument::Error e = doc.load(path);
    if (e != QPdfDocument::Error::None || doc.pageCount() <= 0)
        throw ReportError(QStringLiteral("O arquivo PDF não pôde ser lido: %1")
                                  .arg(QFileInfo(path).fileName()));
}

QImage render(QPdfDocument& doc, int page, double dpi) {
    // Page sizes come in points, 72 to the inch: 595 x 842 points at 300 dpi make 2479 x 3508
    // pixels.
    const QSizeF points = doc.pagePointSize(page);
    const QSize pixels(std::max(1, int(std::lround(points.width() * dpi / 72.0))),
                       std::max(1, int(std::lround(points.height() * dpi / 72.0))));
    const QImage img = doc.render(page, pixels);
    if (img.isNull())
        throw ReportError(
                QStringLiteral("A página %1 do PDF não pôde ser desenhada.").arg(page + 1));
    // What the file leaves unpainted is paper, not transparency.
    QImage papel(img.size(), QImage::Format_RGB32);
    papel.fill(Qt::white);
    QPainter p(&papel);
    p.drawImage(0, 0, img);
    return papel;
}

// The size is given upright and the direction apart: a page of 842 x 595 points becomes 595 x 842
// in landscape. A square page counts as portrait.
QPageLayout layoutOf(const QSizeF& points) {
    const bool landscape = points.width() > points.height();
    const QSizeF portrait = landscape ? points.transposed() : points;
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

int pdfPageCount(const QString& path) {
    QPdfDocument doc;
    open(doc, path);
    return doc.pageCount();
}

QImage renderPdfPage(const QString& path, int page, double dpi) {
    QPdfDocument doc;
    open(doc, path);
    if (page < 0 || page >= doc.pageCount())
        throw ReportError(QStringLiteral("O PDF não tem a página %1.").arg(page + 1));
    return render(doc, page, dpi);
}

bool printPdf(const QString& path, QPrinter& printer) {
    QPdfDocument doc;
    open(doc, path);
    // The picture covers the whole sheet, so coordinates must start at the paper's corner and not
    // at the printable area.
    printer.setFullPage(true);
    // The pages the user chose in the print dialog (all when none were named).
    const QPageRanges ranges =
            printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    // Ranges count from 1: choosing 2-3 of a five-page file gives the indexes 1 and 2.
    QList<int> chosen;
    for (int i = 0; i < doc.pageCount(); ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1)) chosen << i;
    // A range that names no page of the file starts no print job and counts as success.
    if (chosen.isEmpty()) return true;
    // The layout is set before the painter begins, and later before newPage(), because it applies
    // to the page that is started next.
    printer.setPageLayout(layoutOf(doc.pagePointSize(chosen.front())));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int n = 0; n < chosen.size(); ++n) {
        if (n > 0) {
            printer.setPageLayout(layoutOf(doc.pagePointSize(chosen[n])));
            printer.newPage();
        }
        // A 1200 dpi printer still gets 300 dpi pictures; drawImage stretches them to the sheet's
        // rectangle in printer pixels.
        const QImage img =
                render(doc, chosen[n], std::min<double>(printer.resolution(), MaxPrintDpi));
        painter.drawImage(printer.pageLayout().fullRectPixels(printer.resolution()), img);
    }
    return painter.end();
}

bool printPdfFile(const QString& path, bool showDialog, QWidget* parent) {
    const UiHooks& hooks = defaultHooks();
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QFileInfo(path).completeBaseName());
        if (showDialog) {
            QPrintDialog dialog(&printer, parent);
            dialog.setWindowTitle(QStringLiteral("Imprimir"));
            // Counting the pages also opens the file, so an unreadable one is reported before the
            // dialog appears.
            dialog.setMinMax(1, std::max(1, pdfPageCount(path)));
            if (hooks.showModal(dialog) != QDialog::Accepted) return false;
        }
        if (printPdf(path, printer)) return true;
        hooks.error(QStringLiteral("Não foi possível imprimir o arquivo."));
    } catch (const ReportError& e) {
        hooks.error(e.message());
    }
    return false;
}

} // namespace report
