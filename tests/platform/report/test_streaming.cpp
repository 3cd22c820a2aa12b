// The preview, the printer and the file exports read a long report's pages
// back one at a time from a temporary file instead of holding the document:
// what they show must be exactly what the report prepared in memory shows.
#include "ReportTestUtil.h"
#include "platform/report/Painter.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;
using report::Value;

namespace {

// Every kind of printed object, a highlighted text, a logo on every page and
// the page count in the footer, over rows enough for several pages.
const char* kLayout = R"(<report name="Fluxo">
  <page name="Fluxo" size="A5" margins="8">
    <pageHeader height="14">
      <text x="0" y="0" w="80" h="6" size="12" bold="true">LISTA DE PRODUTOS</text>
      <image x="100" y="0" w="20" h="12" value="logo"/>
    </pageHeader>
    <data name="Dados" dataset="Produtos" height="16" oddFill="#EEEEEE">
      <text name="codigo" x="0" y="0" w="20" h="5">[cdProduto]</text>
      <text name="nome" x="20" y="0" w="50" h="5" stretch="grow" value="[nmProduto]">
        <highlight condition="qtEstoque &lt; 0" color="#FF0000" bold="true"/>
      </text>
      <text name="qt" x="70" y="0" w="15" h="5" align="right">[qtEstoque]</text>
      <line x="0" y="15.5" w="130" h="0" width="0.2"/>
      <rect x="86" y="1" w="4" h="4" fill="#336699"/>
      <barcode name="ean" x="92" y="0" w="38" h="14" type="ean13" value="[cdEan]"/>
    </data>
    <summary height="60">
      <chart name="grafico" x="0" y="0" w="130" h="55" type="bar" dataset="Produtos" category="cdProduto" value="qtEstoque" title="Estoque"/>
    </summary>
    <pageFooter height="6"><text name="rodape" x="60" y="0" w="72" h="5" align="right">Página [Page] de [TotalPages]</text></pageFooter>
  </page>
</report>)";

// Builds the picture in code so the test needs no image file. The buffer writes straight into png,
// which therefore has to outlive it.
QByteArray logoPng() {
    QImage img(40, 24, QImage::Format_RGB32);
    img.fill(QColor(0x33, 0x66, 0x99));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// Gives a report the layout, rows and logo. The values depend only on the row number, so two
// reports filled with the same count hold the same data and can be compared.
void fill(Report& rep, int rows) {
    rep.loadFromXml(kLayout);
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("cdProduto"), QStringLiteral("nmProduto"),
                        QStringLiteral("qtEstoque"), QStringLiteral("cdEan")});
    // Each third row gets a long name that makes its text grow, so row heights differ. Each
    // seventh quantity is negated to trigger the red highlight: row 7 holds -7, while row 0 holds
    // 0 and stays plain.
    for (int i = 0; i < rows; ++i)
        t->appendRow(
                {Value(1000 + i),
                 Value(QStringLiteral("Armação de acetato número %1 %2")
                               .arg(i)
                               .arg(i % 3 == 0
                                            ? QStringLiteral("com um nome longo que quebra a linha")
                                            : QString())),
                 Value(i % 7 == 0 ? -i : i), Value(QStringLiteral("7891234567895"))});
    rep.setDataset(QStringLiteral("Produtos"), t);
    // The layout's image element takes its picture from this variable by name.
    rep.setVariable(QStringLiteral("logo"), Value(logoPng()));
}

// Compares an item field by field instead of as a whole, so a failure names the field, and where
// gives the page and item.
void expectSameItem(const report::Item& a, const report::Item& b, const QString& where) {
    const std::string w = where.toStdString();
    EXPECT_EQ(a.kind, b.kind) << w;
    EXPECT_EQ(a.rect, b.rect) << w;
    EXPECT_EQ(a.name, b.name) << w;
    EXPECT_EQ(a.band, b.band) << w;
    EXPECT_EQ(a.text, b.text) << w;
    EXPECT_EQ(a.lines, b.lines) << w;
    EXPECT_EQ(a.lineWidths, b.lineWidths) << w;
    // Styles, barcodes and charts are optional. Their presence is compared first and their
    // contents only when both sides have one, so a missing one is reported and never dereferenced.
    EXPECT_EQ(bool(a.style), bool(b.style)) << w;
    if (a.style && b.style) {
        EXPECT_EQ(a.style->font, b.style->font) << w;
        EXPECT_EQ(a.style->color, b.style->color) << w;
        EXPECT_EQ(a.style->fill, b.style->fill) << w;
        EXPECT_EQ(a.style->align, b.style->align) << w;
    }
    EXPECT_EQ(a.color, b.color) << w;
    EXPECT_EQ(a.fill, b.fill) << w;
    EXPECT_EQ(a.image, b.image) << w;
    EXPECT_EQ(a.barcodeValue, b.barcodeValue) << w;
    EXPECT_EQ(bool(a.barcode), bool(b.barcode)) << w;
    if (a.barcode && b.barcode) {
        EXPECT_EQ(a.barcode->bars, b.barcode->bars) << w;
    }
    EXPECT_EQ(bool(a.chart), bool(b.chart)) << w;
    if (a.chart && b.chart) {
        // Series are indexed below, so a different count ends this helper; the calling test goes
        // on.
        ASSERT_EQ(a.chart->series.size(), b.chart->series.size()) << w;
        EXPECT_EQ(a.chart->title, b.chart->title) << w;
        // Only the number of points is compared here. Their drawn values are covered by the page
        // pictures that the calling test compares.
        EXPECT_EQ(a.chart->series[0].points.size(), b.chart->series[0].points.size()) << w;
    }
}

TEST(PagesReadBack, AreThePagesPreparedInMemory) {
    // Two reports with equal data: prepare() is called on one, and the other is only asked for
    // shown pages, so its pages do not come from a document prepared by this test.
    Report memoria, arquivo;
    fill(memoria, 60);
    fill(arquivo, 60);
    const report::Document& doc = memoria.prepare();
    // More than three pages make the indexes 0, 1, 2 and the last one all different in the loop
    // below.
    ASSERT_GT(doc.pageCount(), 3);
    ASSERT_EQ(arquivo.shownPageCount(), doc.pageCount());
    // Read out of order, as a user pages back and forth.
    for (int i : {doc.pageCount() - 1, 0, 2, 1, doc.pageCount() - 1}) {
        const report::Page lida = arquivo.shownPage(i);
        const report::Page& feita = doc.pages[static_cast<size_t>(i)];
        EXPECT_EQ(lida.size, feita.size);
        // Equal counts are required before the loop indexes both lists with the same k.
        ASSERT_EQ(lida.items.size(), feita.items.size()) << "page " << i;
        for (size_t k = 0; k < lida.items.size(); ++k)
            expectSameItem(lida.items[k], feita.items[k],
                           QStringLiteral("page %1 item %2").arg(i).arg(k));
        // The pictures catch differences in what is drawn that the field comparison leaves out,
        // such as chart values. QImage compares the pixels.
        EXPECT_EQ(report::renderPageImage(lida, 60), report::renderPageImage(feita, 60))
                << "page " << i;
    }
    // The total is known only once the last page has been laid out, yet page 2 must already print
    // it when it is read back.
    const QString rodape = QStringLiteral("Página 2 de %1").arg(doc.pageCount());
    EXPECT_TRUE(arquivo.shownPage(1).texts().contains(rodape))
            << arquivo.shownPage(1).texts().join(QLatin1Char('|')).toStdString();
}

// The files the outputs write are the same whether the report was prepared
// in memory first or laid out page by page.
TEST(PagesReadBack, OutputsMatchThePreparedReport) {
    QTemporaryDir dir;
    Report memoria, arquivo;
    fill(memoria, 45);
    fill(arquivo, 45);
    // Only this report is prepared beforehand; the other goes straight to its exports.
    memoria.prepare();
    memoria.exportCsv(dir.filePath(QStringLiteral("memoria.csv")));
    arquivo.exportCsv(dir.filePath(QStringLiteral("arquivo.csv")));
    // Returns nothing when the file cannot be opened, so two missing files would compare equal;
    // the check that the first one is not empty rules that out.
    auto ler = [&](const QString& nome) {
        QFile f(dir.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_FALSE(ler(QStringLiteral("memoria.csv")).isEmpty());
    EXPECT_EQ(ler(QStringLiteral("arquivo.csv")), ler(QStringLiteral("memoria.csv")));

    arquivo.exportPdf(dir.filePath(QStringLiteral("arquivo.pdf")));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // conversion.
    const QString pdf = QString::fromLatin1(ler(QStringLiteral("arquivo.pdf")));
    // Counts page objects. The character after "/Page" must not be an "s", which leaves out the
    // "/Pages" node that groups them.
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))),
              memoria.document().pageCount());

    const QStringList jpegs = arquivo.exportJpeg(dir.filePath(QStringLiteral("pagina.jpg")));
    EXPECT_EQ(jpegs.size(), memoria.document().pageCount());
}

// A change to the report after an output lays it out again.
TEST(PagesReadBack, AChangedReportIsLaidOutAgain) {
    Report rep;
    fill(rep, 15);
    // Asking for the count lays the report out with its old rows. Fifteen rows of height 16 need
    // 240 mm, more than an A5 page has, so the drop to one page further down can only come from a
    // new layout.
    ASSERT_GT(rep.shownPageCount(), 1);
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("cdProduto"), QStringLiteral("nmProduto"),
                        QStringLiteral("qtEstoque"), QStringLiteral("cdEan")});
    t->appendRow({Value(1), Value(QStringLiteral("Lente")), Value(1),
                  Value(QStringLiteral("7891234567895"))});
    // Setting the dataset under the same name is the change that must discard the pages already
    // laid out.
    rep.setDataset(QStringLiteral("Produtos"), t);
    EXPECT_EQ(rep.shownPageCount(), 1);
    EXPECT_TRUE(rep.shownPage(0).texts().contains(QStringLiteral("Lente")));
    // The document asked for after a streamed output is the whole report.
    EXPECT_EQ(rep.document().pageCount(), 1);
}

} // namespace
