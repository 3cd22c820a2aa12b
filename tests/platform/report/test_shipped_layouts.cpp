// The layouts installed beside the program.
#include "ReportTestUtil.h"
#include "platform/report/Painter.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Resolves a name against the source tree given by the environment. An empty name yields the
// layouts' folder itself, which is how the next test lists it.
QString shipped(const QString& name) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("resources/reports/") + name);
}

TEST(ShippedLayouts, EveryLayoutLoads) {
    const QStringList files =
            QDir(shipped(QString())).entryList({QStringLiteral("*.ivr")}, QDir::Files);
    // An empty listing would let the loop below pass without having loaded a single layout.
    EXPECT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        report::Report rep;
        EXPECT_NO_THROW(rep.loadFromFile(shipped(f))) << f.toStdString();
        EXPECT_FALSE(rep.isEmpty()) << f.toStdString();
    }
}

TEST(ShippedLayouts, ShelfLabelsPrintOneLabelPerRowOnTheirSide) {
    for (const char* file : {"EtiquetaEsquerda.ivr", "EtiquetaDireita.ivr"}) {
        report::Report rep;
        ASSERT_TRUE(rep.loadFromFile(shipped(QString::fromLatin1(file))));
        auto t = std::make_shared<report::TableDataSource>(
                QStringList{QStringLiteral("cdProduto"), QStringLiteral("dsProduto"),
                            QStringLiteral("refProduto"), QStringLiteral("vlVenda"),
                            QStringLiteral("dtRegistro"), QStringLiteral("nmLoja")});
        for (int i = 0; i < 2; ++i)
            t->appendRow({report::Value(QStringLiteral("0000000012345")),
                          report::Value(QStringLiteral("ARMAÇÃO METAL DOURADA")),
                          report::Value(QStringLiteral("AB-12")),
                          report::Value(QStringLiteral("R$ 199,90")),
                          report::Value(QStringLiteral(" ")),
                          report::Value(QStringLiteral("ÓTICA CENTRO"))});
        rep.setDataset(QStringLiteral("Etiquetas"), t);
        const report::Document& doc = rep.prepare();
        // Two rows must give two pages, one label to a page.
        ASSERT_EQ(doc.pageCount(), 2) << file;
        // A reference into the document that the report owns, so it stays usable only while rep
        // lives and is not laid out again.
        const report::Page& page = doc.pages[0];
        EXPECT_TRUE(page.texts().contains(QStringLiteral("R$ 199,90"))) << file;
        const report::Item* code = page.find(QStringLiteral("codigoBarras"));
        ASSERT_TRUE(code && code->barcode) << file;
        const bool left = QString::fromLatin1(file).contains(QStringLiteral("Esquerda"));
        // The left label must have its whole barcode in the left half of the page, and the right
        // label must not: for the latter the comparison has to come out false.
        EXPECT_EQ(code->rect.right() < page.size.width() / 2, left) << file;
        // Item rectangles are in millimetres, so k is the number of pixels per millimetre: 600 /
        // 25.4 is about 23.6.
        const double dpi = 600, k = dpi / 25.4;
        const QImage img = report::renderPageImage(page, dpi);
        // Only the barcode's area is decoded, widened by 20 pixels (about 0.85 mm) on each side so
        // that rounding does not cut the outer bars. Reading it back proves the printed bars carry
        // the product code, not just that a barcode item exists.
        EXPECT_TRUE(rt::decode(img.copy(QRectF(code->rect.x() * k, code->rect.y() * k,
                                               code->rect.width() * k, code->rect.height() * k)
                                                .toAlignedRect()
                                                .adjusted(-20, -20, 20, 20)))
                            .contains(QStringLiteral("CODE-128:0000000012345")))
                << file;
    }
}

} // namespace
