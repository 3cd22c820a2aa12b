// PDF files from elsewhere rendered and printed through Qt's PDF renderer:
// a tiny two-page file written here, read back as pictures.
#include "platform/report/Error.h"
#include "platform/report/PdfFile.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Page 1: A4 upright, its left half black. Page 2: A5 lying, its lower half black.
void escreveAmostra(const QString& path) {
    QPdfWriter w(path);
    // At 72 dots per inch one painter unit is one PDF point, so the rectangles that
    // fullRectPixels(72) returns are in the painter's own coordinates.
    w.setResolution(72);
    w.setPageSize(QPageSize(QPageSize::A4));
    // With margins the painter's origin would sit inside them and the black halves would be
    // shifted off the page's real halves.
    w.setPageMargins(QMarginsF());
    // Declared after the writer, so it is destroyed first: painting ends and the file is finished
    // before the function returns and the caller reads it.
    QPainter p(&w);
    const QRect a4 = w.pageLayout().fullRectPixels(72);
    p.fillRect(QRect(0, 0, a4.width() / 2, a4.height()), Qt::black);
    // The layout has to change before newPage(), because it applies to the page started next; page
    // 1 keeps its A4 size.
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    w.newPage();
    const QRect a5 = w.pageLayout().fullRectPixels(72);
    // Taking the height minus its half, not the half twice, leaves no uncovered row at the bottom
    // when the height is odd.
    p.fillRect(QRect(0, a5.height() / 2, a5.width(), a5.height() - a5.height() / 2), Qt::black);
}

// The position is given as fractions of the picture, from 0 up to but not including 1, so it does
// not depend on the resolution. A grey below 64 of 255 counts as dark, which allows for some
// smoothing.
bool escuro(const QImage& img, double fx, double fy) {
    return qGray(img.pixel(int(img.width() * fx), int(img.height() * fy))) < 64;
}

// What each sample page shows where, whatever file it was read from.
void confereAmostra(const QString& path) {
    ASSERT_EQ(report::pdfPageCount(path), 2);
    const QImage p1 = report::renderPdfPage(path, 0, 36);
    EXPECT_LT(p1.width(), p1.height());
    EXPECT_NEAR(p1.width(), 298, 3); // 210 mm at 36 dpi
    EXPECT_TRUE(escuro(p1, 0.25, 0.5));
    EXPECT_FALSE(escuro(p1, 0.75, 0.5));
    const QImage p2 = report::renderPdfPage(path, 1, 36);
    // A lying A5 is 210 mm wide, just like an upright A4, so the orientation, not the width, tells
    // the two pages apart.
    EXPECT_GT(p2.width(), p2.height());
    EXPECT_TRUE(escuro(p2, 0.5, 0.75));
    EXPECT_FALSE(escuro(p2, 0.5, 0.25));
}

// Report hooks that answer the print dialog with a PDF file and note errors.
class HooksDeTeste {
public:
    // An empty path makes the dialog answer Rejected; any other path is where the printed PDF
    // goes. The hooks capture this object, so it must outlive every call made through them.
    explicit HooksDeTeste(const QString& saida) : m_antes(report::defaultHooks()) {
        report::UiHooks h;
        h.showModal = [this, saida](QDialog& d) {
            ++dialogos;
            if (saida.isEmpty()) return int(QDialog::Rejected);
            // The cast is unchecked: the dialog that arrives here must be a print dialog.
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(saida);
            return int(QDialog::Accepted);
        };
        h.error = [this](const QString& m) { erros << m; };
        report::setDefaultHooks(h);
    }
    // Hooks are global to the report code, so the earlier ones come back even when an assertion
    // ends the test early.
    ~HooksDeTeste() { report::setDefaultHooks(m_antes); }
    int dialogos = 0;
    QStringList erros;

private:
    report::UiHooks m_antes;
};

TEST(PdfFile, PagesRenderAsTheyAreDrawn) {
    QTemporaryDir dir;
    const QString amostra = dir.filePath(QStringLiteral("amostra.pdf"));
    escreveAmostra(amostra);
    confereAmostra(amostra);
    // Pages count from zero, so index 2 is the first one past the end of a two-page file.
    EXPECT_THROW(report::renderPdfPage(amostra, 2, 36), report::ReportError);
}

TEST(PdfFile, PrintedPagesKeepTheirContentAndSize) {
    QTemporaryDir dir;
    const QString amostra = dir.filePath(QStringLiteral("amostra.pdf"));
    const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
    escreveAmostra(amostra);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(impresso);
    ASSERT_TRUE(report::printPdf(amostra, printer));
    // The same checks as on the source file: both the black halves and the change from A4 upright
    // to A5 lying must survive printing.
    confereAmostra(impresso);
}

TEST(PdfFile, ThePrintDialogPicksThePrinterAndCancelPrintsNothing) {
    QTemporaryDir dir;
    const QString amostra = dir.filePath(QStringLiteral("amostra.pdf"));
    const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
    escreveAmostra(amostra);
    {
        HooksDeTeste cancela{QString()};
        EXPECT_FALSE(report::printPdfFile(amostra, true));
        EXPECT_EQ(cancela.dialogos, 1);
        EXPECT_TRUE(cancela.erros.isEmpty());
        EXPECT_FALSE(QFile::exists(impresso));
    }
    // The cancelling hooks were put back at the end of the block above, so these replace the
    // defaults and not another test double.
    HooksDeTeste imprime(impresso);
    EXPECT_TRUE(report::printPdfFile(amostra, true));
    EXPECT_TRUE(imprime.erros.isEmpty());
    confereAmostra(impresso);
}

TEST(PdfFile, AFileThatIsNoPdfIsToldAndNotPrinted) {
    QTemporaryDir dir;
    const QString falso = dir.filePath(QStringLiteral("falso.pdf"));
    QFile f(falso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>erro 502</html>");
    // Closing writes out the buffered bytes before the file is read back by name.
    f.close();
    EXPECT_THROW(report::pdfPageCount(falso), report::ReportError);
    EXPECT_THROW(report::renderPdfPage(falso, 0, 36), report::ReportError);
    HooksDeTeste h(dir.filePath(QStringLiteral("impresso.pdf")));
    EXPECT_FALSE(report::printPdfFile(falso, false));
    // The message names the file alone, without its temporary folder, and is reported exactly
    // once.
    EXPECT_EQ(h.erros, QStringList{QStringLiteral("O arquivo PDF não pôde ser lido: falso.pdf")});
    EXPECT_EQ(h.dialogos, 0);
}

} // namespace
