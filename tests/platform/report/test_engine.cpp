/*
 * Takes the report engine from layout to printed page: layouts come from fixtures or inline XML,
 * rows from JSON or tables built in memory, and prepare() turns them into a document whose items
 * are looked up by the name of their layout object. Tests on alignment, images and charts also
 * render a page and inspect its pixels. The layout is loaded and the datasets set before
 * prepare(), which returns a reference, so the report must stay alive while its document is read.
 */
#include "ReportTestUtil.h"
#include "platform/report/Error.h"
#include "platform/report/Painter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Report;
using rt::items;
using rt::texts;

namespace {

// Horizontal extent (mm) of the dark pixels of an area of a rendered page.
std::pair<double, double> inkExtent(const report::Page& page, const QRectF& areaMm) {
    const double dpi = 200;
    const QImage img = report::renderPageImage(page, dpi);
    // Pixels per millimetre: 200 / 25.4 is about 7.87, so 115 mm falls on column 906.
    const double k = dpi / 25.4;
    // Start values for an area without ink: it returns {1e9, -1}, and a check on the right edge
    // then fails.
    double left = 1e9, right = -1;
    // The area has to lie inside the page, as QImage::pixel needs valid coordinates. Grey 128 is
    // the limit for ink, so the 0xEB row shading, grey 235, does not count.
    for (int y = qRound(areaMm.top() * k); y < qRound(areaMm.bottom() * k); ++y)
        for (int x = qRound(areaMm.left() * k); x < qRound(areaMm.right() * k); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                left = std::min(left, x / k);
                right = std::max(right, x / k);
            }
    return {left, right};
}

// Prepares the grouped fixture afresh for each test: 37 sales of four shops on five pages. doc
// points at the document that rep keeps, so it is usable only while rep lives.
class GroupedReport : public ::testing::Test {
protected:
    void SetUp() override {
        rt::load(rep, QStringLiteral("grouped.ivr"), QStringLiteral("grouped.json"));
        doc = &rep.prepare();
    }
    Report rep;
    const report::Document* doc = nullptr;
};

// A group that does not fit the rest of a page starts on the next one. LOJA D, with 18 rows, is
// longer than a page and so prints its header on pages 3 and 4.
TEST_F(GroupedReport, GroupsAreKeptTogetherAndALongGroupContinuesUnderItsRepeatedHeader) {
    ASSERT_EQ(doc->pageCount(), 5);
    std::vector<std::pair<int, QString>> headers;
    for (const auto& f : items(*doc, QStringLiteral("gLoja")))
        headers.emplace_back(f.page, f.item->text);
    const std::vector<std::pair<int, QString>> expected{{0, QStringLiteral("LOJA: LOJA A")},
                                                        {1, QStringLiteral("LOJA: LOJA B")},
                                                        {2, QStringLiteral("LOJA: LOJA C")},
                                                        {3, QStringLiteral("LOJA: LOJA D")},
                                                        {4, QStringLiteral("LOJA: LOJA D")}};
    EXPECT_EQ(headers, expected);
    // Every row of a group that fits a page is on its header's page.
    const auto rows = items(*doc, QStringLiteral("dCliente"));
    // 5 + 8 + 6 + 18 = 37 rows. The loops below cover the first 19, those of the groups that fit a
    // page; the size is asserted first because they index the vector.
    ASSERT_EQ(rows.size(), 37u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i].page, 0) << i;
    for (size_t i = 5; i < 13; ++i) EXPECT_EQ(rows[i].page, 1) << i;
    for (size_t i = 13; i < 19; ++i) EXPECT_EQ(rows[i].page, 2) << i;
    // The repeated header sits above the first continued row.
    const report::Item* repeated = doc->pages[4].find(QStringLiteral("gLoja"));
    const report::Item* firstRow = doc->pages[4].find(QStringLiteral("dCliente"));
    ASSERT_TRUE(repeated && firstRow);
    EXPECT_LT(repeated->rect.top(), firstRow->rect.top());
}

// The four group totals add up to the report total: 1.536,95 + 7.659,88 + 9.944,87 + 51.435,69 =
// 70.577,39. The report total prints once, on the last page.
TEST_F(GroupedReport, TotalsPerGroupAndForTheReport) {
    EXPECT_EQ(texts(*doc, QStringLiteral("tLoja")),
              (QStringList{QStringLiteral("TOTAL: 1.536,95 (5 vendas)"),
                           QStringLiteral("TOTAL: 7.659,88 (8 vendas)"),
                           QStringLiteral("TOTAL: 9.944,87 (6 vendas)"),
                           QStringLiteral("TOTAL: 51.435,69 (18 vendas)")}));
    EXPECT_EQ(texts(*doc, QStringLiteral("tGeral")), QStringList{QStringLiteral("R$ 70.577,39")});
    const auto summary = items(*doc, QStringLiteral("tGeral"));
    EXPECT_EQ(summary.front().page, 4);
}

// Row 4 is the last of LOJA A and row 5 the first of LOJA B, so the count goes from 5º back to 1º
// and the running sum from 1.536,95 to 607,78.
TEST_F(GroupedReport, RunningTotalsAndLineNumbersRestartInEachGroup) {
    const QStringList codes = texts(*doc, QStringLiteral("dCodigo"));
    EXPECT_EQ(codes[0], QStringLiteral("1º 1001"));
    EXPECT_EQ(codes[4], QStringLiteral("5º 1005"));
    EXPECT_EQ(codes[5], QStringLiteral("1º 1006"));
    const QStringList running = texts(*doc, QStringLiteral("dAcum"));
    EXPECT_EQ(running[0], QStringLiteral("107,13"));
    EXPECT_EQ(running[4], QStringLiteral("1.536,95"));
    EXPECT_EQ(running[5], QStringLiteral("607,78"));
    // The last row of LOJA D reaches the group's total although the group crosses a page, so a
    // page break does not restart the sum.
    EXPECT_EQ(running[36], QStringLiteral("51.435,69"));
}

TEST_F(GroupedReport, HeadersAndPageNumbersOnEveryPage) {
    const int n = doc->pageCount();
    for (int p = 0; p < n; ++p) {
        const QStringList t = doc->pages[static_cast<size_t>(p)].texts();
        EXPECT_TRUE(t.contains(QStringLiteral("Código")) && t.contains(QStringLiteral("Acumulado")))
                << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Loja: ÓTICA CENTRO"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(n))) << p;
    }
    EXPECT_EQ(texts(*doc, QStringLiteral("titulo")),
              QStringList{QStringLiteral("VENDAS POR LOJA")});
}

TEST_F(GroupedReport, PageNumbersAndTotalsAreRightAligned) {
    // Printed ink ends at the right margin (115 mm) and starts well after the box's left edge.
    const report::Item* pageNo = doc->pages[0].find(QStringLiteral("pagina"));
    ASSERT_TRUE(pageNo);
    const auto [left, right] = inkExtent(doc->pages[0], pageNo->rect);
    // Accepts ink ending between 113.5 and 115.5 mm. Without the check on the left edge, a text
    // filling the whole box would pass as right-aligned.
    EXPECT_NEAR(right, 115.0 - 0.5, 1.0);
    EXPECT_GT(left, pageNo->rect.left() + 15);
    const report::Item* total = doc->pages[0].find(QStringLiteral("tLoja"));
    ASSERT_TRUE(total);
    const auto [tl, tr] = inkExtent(doc->pages[0], total->rect);
    EXPECT_NEAR(tr, 115.0 - 0.5, 1.0);
    EXPECT_GT(tl, total->rect.left() + 5);
}

TEST_F(GroupedReport, EvenLinesAreShaded) {
    int shaded = 0;
    for (const auto& page : doc->pages)
        for (const auto& it : page.items)
            if (it.kind == report::Item::Kind::Rect && it.band == QLatin1String("Dados")) {
                EXPECT_EQ(it.fill, QColor(0xEB, 0xEB, 0xEB));
                ++shaded;
            }
    // Even lines per group of 5, 8, 6 and 18 rows: 18 rectangles in all.
    EXPECT_EQ(shaded, 2 + 4 + 3 + 9);
}

// A master without details, V-101, prints its count of 0 but neither the column titles nor a
// total. The count of V-100 stands above the rows it counts, so it is known before they print.
TEST(MasterDetail, DetailsFollowTheirMasterByKey) {
    Report rep;
    rt::load(rep, QStringLiteral("master_detail.ivr"), QStringLiteral("master_detail.json"));
    // Fixes the date that instalments are compared with: 10/02 and 10/03 are before 15/03/2024 and
    // turn red and bold, 10/04 and 10/05 are not. It must be set before prepare().
    rep.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 0)); });
    const report::Document& doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // The whole page is compared in print order. 3 x 100,10 = 300,30 for V-100, and with the 99,90
    // of V-102 the report comes to 400,20.
    EXPECT_EQ(doc.pages[0].texts(), (QStringList{QStringLiteral("Venda V-100 - Ana"),
                                                 QStringLiteral("3 parcela(s)"),
                                                 QStringLiteral("Referência"),
                                                 QStringLiteral("Vencimento"),
                                                 QStringLiteral("Valor"),
                                                 QStringLiteral("1/3"),
                                                 QStringLiteral("10/02/2024"),
                                                 QStringLiteral("100,10"),
                                                 QStringLiteral("2/3"),
                                                 QStringLiteral("10/03/2024"),
                                                 QStringLiteral("100,10"),
                                                 QStringLiteral("3/3"),
                                                 QStringLiteral("10/04/2024"),
                                                 QStringLiteral("100,10"),
                                                 QStringLiteral("TOTAL 300,30"),
                                                 QStringLiteral("Venda V-101 - Bruno"),
                                                 QStringLiteral("0 parcela(s)"),
                                                 QStringLiteral("Venda V-102 - Carla"),
                                                 QStringLiteral("1 parcela(s)"),
                                                 QStringLiteral("Referência"),
                                                 QStringLiteral("Vencimento"),
                                                 QStringLiteral("Valor"),
                                                 QStringLiteral("1/1"),
                                                 QStringLiteral("10/05/2024"),
                                                 QStringLiteral("99,90"),
                                                 QStringLiteral("TOTAL 99,90"),
                                                 QStringLiteral("R$ 400,20")}));
    // Overdue instalments (before the report's date) are highlighted.
    const auto values = items(doc, QStringLiteral("valor"));
    ASSERT_EQ(values.size(), 4u);
    const QColor red(0xC0, 0, 0);
    EXPECT_EQ(values[0].item->style->color, red);
    EXPECT_TRUE(values[0].item->style->font.bold);
    EXPECT_EQ(values[1].item->style->color, red);
    EXPECT_EQ(values[2].item->style->color, QColor(Qt::black));
    EXPECT_FALSE(values[3].item->style->font.bold);
}

// Page numbers given to setPageVisible count the pages of the layout from 0, not the printed ones.
// Hiding both leaves a document with no pages.
TEST(Pages, TheCallerHidesPagesAndAReloadShowsThemAgain) {
    struct Case {
        const char* name;
        std::vector<int> hidden;
        QStringList titles;
    };
    const Case cases[] = {
            {"both", {}, {QStringLiteral("ANALÍTICO"), QStringLiteral("RESUMO: 2 linhas")}},
            {"first_hidden", {0}, {QStringLiteral("RESUMO: 2 linhas")}},
            {"second_hidden", {1}, {QStringLiteral("ANALÍTICO")}},
            {"none_left", {0, 1}, {}},
    };
    for (const Case& c : cases) {
        Report rep;
        rt::load(rep, QStringLiteral("pages.ivr"));
        auto data = std::make_shared<report::TableDataSource>(QStringList{QStringLiteral("nome")});
        data->appendRow({report::Value(QStringLiteral("primeira"))});
        data->appendRow({report::Value(QStringLiteral("segunda"))});
        rep.setDataset(QStringLiteral("Dados"), data);
        for (int h : c.hidden) rep.setPageVisible(h, false);
        const report::Document& doc = rep.prepare();
        QStringList titles;
        for (const auto& p : doc.pages) titles << p.texts().front();
        EXPECT_EQ(titles, c.titles) << c.name;
        // Only with nothing hidden does pages[1] exist and hold the summary; mid(1) skips its
        // title.
        if (c.hidden.empty()) {
            EXPECT_EQ(doc.pages[1].size, QSizeF(297, 210)) << "the summary page is landscape";
            EXPECT_EQ(doc.pages[1].texts().mid(1),
                      (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA")}));
        }
        // Loading the layout again makes hidden pages visible. The dataset is not set a second
        // time, so it has to survive the reload; without it prepare() would throw.
        rt::load(rep, QStringLiteral("pages.ivr"));
        EXPECT_EQ(rep.prepare().pageCount(), 2) << c.name;
    }
    Report rep;
    rt::load(rep, QStringLiteral("pages.ivr"));
    rep.setPageVisible(QStringLiteral("resumo"), false);
    EXPECT_FALSE(rep.pageVisible(1));
    // The layout has two pages, so 5 is out of range and is refused rather than ignored.
    EXPECT_THROW(rep.setPageVisible(5, false), report::ReportError);
}

// texto grows with its wrapped lines, and codigo takes the height the band ends up with, which
// keeps the two frames flush. 5 mm is the height of a row that needs no growth.
const char* kStretch = R"(<report>
  <page size="custom" width="100" height="200" margins="0">
    <data name="Linhas" dataset="Dados" height="5">
      <text name="codigo" x="0" y="0" w="20" h="5" frame="all" stretch="max">[id]</text>
      <text name="texto" x="20" y="0" w="30" h="5" frame="all" stretch="grow">[texto]</text>
    </data>
  </page>
</report>)";

TEST(Stretch, LongTextGrowsItsBandAndMaxObjectsFollow) {
    Report rep;
    rep.loadFromXml(kStretch);
    auto data = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("id"), QStringLiteral("texto")});
    data->appendRow({report::Value(1), report::Value(QStringLiteral("curto"))});
    // 68 characters in a box 30 mm wide, between two short rows: the first shows that short text
    // leaves the height alone, the third that rows below move down.
    data->appendRow(
            {report::Value(2),
             report::Value(QStringLiteral(
                     "um texto bem mais longo que a largura da caixa em que ele é impresso"))});
    data->appendRow({report::Value(3), report::Value(QStringLiteral("fim"))});
    rep.setDataset(QStringLiteral("Dados"), data);
    const report::Document& doc = rep.prepare();
    const auto codes = items(doc, QStringLiteral("codigo"));
    const auto textsFound = items(doc, QStringLiteral("texto"));
    ASSERT_EQ(textsFound.size(), 3u);
    EXPECT_DOUBLE_EQ(textsFound[0].item->rect.height(), 5.0);
    const report::Item& longOne = *textsFound[1].item;
    EXPECT_GT(longOne.lines.size(), 2);
    EXPECT_GT(longOne.rect.height(), 5.0);
    // Lines break at spaces and drop the space there, so joining them with one space restores the
    // text: no word is lost or cut.
    EXPECT_EQ(longOne.lines.join(QLatin1Char(' ')), longOne.text);
    EXPECT_DOUBLE_EQ(codes[1].item->rect.height(), longOne.rect.height());
    EXPECT_DOUBLE_EQ(textsFound[2].item->rect.top(), longOne.rect.bottom());
}

TEST(LayoutErrors, NameTheLineAndTheFault) {
    struct Case {
        const char* name;
        const char* xml;
        const char* mentions;
    };
    const Case cases[] = {
            {"unknown_attribute",
             "<report>\n<page>\n<pageHeader height=\"5\" colour=\"red\"/>\n</page>\n</report>",
             "line 3"},
            {"unknown_element", "<report>\n<page>\n<banda/>\n</page>\n</report>", "banda"},
            {"bad_number", "<report><page><summary height=\"alto\"/></page></report>", "height"},
            {"bad_expression",
             "<report><page><summary height=\"5\"><text>[1 +]</text></summary></page></report>",
             "1 +"},
            {"group_without_data", "<report><page><group condition=\"x\"/></page></report>",
             "data"},
            {"not_a_report", "<relatorio/>", "report"},
            {"broken_xml", "<report><page></report>", "XML"},
    };
    for (const Case& c : cases) {
        Report rep;
        // EXPECT_THROW would not give access to the message, hence the try block; reaching
        // ADD_FAILURE means that the faulty layout was accepted.
        try {
            rep.loadFromXml(c.xml);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const report::ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.mentions)))
                    << c.name << ": " << e.message().toStdString();
        }
    }
}

// Names of datasets and fields are checked in prepare(), since data may be set after the layout is
// loaded: loadFromXml accepts this layout.
TEST(LayoutErrors, NamesTheDatasetOrFieldTheReportLacks) {
    const char* xml =
            R"(<report><page><data name="D" dataset="Relatorio" height="5"><text>[naoExiste]</text></data></page></report>)";
    Report rep;
    rep.loadFromXml(xml);
    try {
        rep.prepare();
        ADD_FAILURE() << "no error without the dataset";
    } catch (const report::ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Relatorio"))) << e.message().toStdString();
    }
    // The table has a column x and no rows, so the unknown field must be reported even when there
    // is no row to print. The report stays usable after the first failure.
    rep.setDataset(QStringLiteral("Relatorio"),
                   std::make_shared<report::TableDataSource>(QStringList{QStringLiteral("x")}));
    try {
        rep.prepare();
        ADD_FAILURE() << "no error for the unknown field";
    } catch (const report::ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("naoExiste"))) << e.message().toStdString();
    }
}

// A missing file returns false instead of throwing, and preparing the empty report is allowed.
TEST(EmptyReport, PreparesToNoPages) {
    Report rep;
    EXPECT_FALSE(rep.loadFromFile(rt::fixture(QStringLiteral("nao_existe.ivr"))));
    EXPECT_TRUE(rep.isEmpty());
    EXPECT_EQ(rep.prepare().pageCount(), 0);
}

} // namespace

namespace {

// Builds rows sorted by shop, n counting from 1 in each: shops(2) gives A1, A2, B1, B2, C1, C2.
// The groups need that order; shops(0) gives the columns without rows.
std::shared_ptr<report::TableDataSource> shops(int perShop) {
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("loja"), QStringLiteral("n")});
    for (const char* loja : {"A", "B", "C"})
        for (int i = 0; i < perShop; ++i)
            t->appendRow({report::Value(QString::fromLatin1(loja)), report::Value(i + 1)});
    return t;
}

TEST(Pagination, NewPageOnGroupChangeAndPageCountInsideAnExpression) {
    // The footer compares Page with TotalPages inside an expression, so the footer text of the
    // first page cannot be settled until the last page is laid out.
    const char* xml = R"(<report><page size="A5" margins="10">
      <group name="G" condition="loja" startNewPage="true">
        <groupHeader height="6"><text name="cab" x="0" y="0" w="100" h="6">Loja [loja]</text></groupHeader>
        <data name="D" dataset="T" height="5"><text name="n" x="0" y="0" w="20" h="5">[n]</text></data>
      </group>
      <pageFooter height="6">
        <text name="ultima" x="0" y="0" w="100" h="5">[IIF(Page = TotalPages, 'última página', 'continua')]</text>
        <text name="soma" x="100" y="0" w="28" h="5" align="right">[SUM(n)]</text>
      </pageFooter>
    </page></report>)";
    Report rep;
    rep.loadFromXml(xml);
    // Each shop gets n = 1, 2, 3 on a page of its own, so each footer sums 6; a sum that ran on
    // through the report would read 6, 12, 18.
    rep.setDataset(QStringLiteral("T"), shops(3));
    const report::Document& doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(doc.pages[static_cast<size_t>(p)].find(QStringLiteral("cab"))->text,
                  QStringLiteral("Loja ") + QChar('A' + p));
    EXPECT_EQ(texts(doc, QStringLiteral("ultima")),
              (QStringList{QStringLiteral("continua"), QStringLiteral("continua"),
                           QStringLiteral("última página")}));
    // A page footer sums the rows printed on its own page.
    EXPECT_EQ(texts(doc, QStringLiteral("soma")),
              (QStringList{QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("6")}));
}

// A report whose datasets have no row says so where its rows would be,
// under its headers, instead of printing an empty page.
TEST(EmptyReport, ADatasetWithoutRowsSaysNoRecordWasFound) {
    const char* xml = R"(<report><page size="A5" margins="10">
      <pageHeader height="6"><text name="titulo" x="0" y="0" w="100" h="6">VENDAS</text></pageHeader>
      <group name="G" condition="loja">
        <groupHeader height="6"><text name="cab" x="0" y="0" w="100" h="6">Loja [loja]</text></groupHeader>
        <data name="D" dataset="T" height="5"><text name="n" x="0" y="0" w="20" h="5">[n]</text></data>
      </group>
    </page></report>)";
    // With 2 rows per shop the headers and 6 rows take 54 mm, well within an A5 page, so both runs
    // give one page.
    for (const int linhas : {0, 2}) {
        Report rep;
        rep.loadFromXml(xml);
        rep.setDataset(QStringLiteral("T"), shops(linhas));
        const report::Document& doc = rep.prepare();
        ASSERT_EQ(doc.pageCount(), 1) << linhas;
        EXPECT_EQ(texts(doc, QStringLiteral("titulo")), QStringList{QStringLiteral("VENDAS")})
                << linhas;
        // The layout has no object semRegistros: the engine adds this text itself, and only when
        // the dataset is empty.
        EXPECT_EQ(texts(doc, QStringLiteral("semRegistros")),
                  linhas == 0 ? QStringList{QStringLiteral("nenhum registro encontrado")}
                              : QStringList())
                << linhas;
    }
}

TEST(Images, FromTheLayoutFolderAndFromAField) {
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 200));
    // Saved beside the layout, because file="logo.png" is looked up in the layout's folder; that
    // is why the layout goes through a file instead of loadFromXml.
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    QFile f(dir.filePath(QStringLiteral("imagens.ivr")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<report><page size="A6" margins="5">
      <pageHeader height="12"><image name="logo" x="0" y="0" w="20" h="10" file="logo.png"/></pageHeader>
      <data name="D" dataset="Fotos" height="30"><image name="foto" x="0" y="0" w="30" h="30" value="Imagem" keepAspect="false"/></data>
    </page></report>)");
    f.close();
    QImage photo(10, 10, QImage::Format_RGB32);
    photo.fill(QColor(200, 0, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The field carries the encoded PNG bytes, not a QImage, so the engine has to decode them.
    photo.save(&buf, "PNG");
    auto t = std::make_shared<report::TableDataSource>(QStringList{QStringLiteral("Imagem")});
    t->appendRow({report::Value(png)});
    Report rep;
    ASSERT_TRUE(rep.loadFromFile(f.fileName()));
    rep.setDataset(QStringLiteral("Fotos"), t);
    const report::Document& doc = rep.prepare();
    const report::Item* l = doc.pages[0].find(QStringLiteral("logo"));
    const report::Item* p = doc.pages[0].find(QStringLiteral("foto"));
    ASSERT_TRUE(l && p);
    // The items keep the pixel size of the source; scaling to the box of 20 x 10 mm or 30 x 30 mm
    // happens when the page is rendered.
    EXPECT_EQ(l->image.size(), QSize(40, 20));
    EXPECT_EQ(p->image.size(), QSize(10, 10));
    const QImage page = report::renderPageImage(doc.pages[0], 100);
    const double k = 100 / 25.4;
    // Both pictures are of one colour and PNG is lossless, so a pixel inside the box, away from
    // its edge, keeps the exact colour.
    EXPECT_EQ(page.pixelColor(qRound((l->rect.center().x()) * k), qRound(l->rect.center().y() * k)),
              QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(qRound((p->rect.left() + 2) * k), qRound((p->rect.top() + 2) * k)),
              QColor(200, 0, 0));
}

TEST(Charts, LineAndPieChartsAreDrawn) {
    for (const char* type : {"line", "pie"}) {
        // The raw string needs the X delimiter, since the colour expression contains a closing
        // bracket followed by a quote, which would end a plain one.
        const QString xml = QStringLiteral(R"X(<report><page size="A5" margins="10">
          <summary height="100"><chart name="c" x="0" y="0" w="120" h="90" type="%1" dataset="T" category="loja"
             value="n" color="IIF(loja = 'A', '#FF0000', '#0000FF')" legend="true"/></summary></page></report>)X")
                                    .arg(QLatin1String(type));
        Report rep;
        rep.loadFromXml(xml.toUtf8());
        // One row per shop gives three points; the expression colours A red and B and C blue.
        rep.setDataset(QStringLiteral("T"), shops(1));
        const report::Document& doc = rep.prepare();
        const report::Item* c = doc.pages[0].find(QStringLiteral("c"));
        ASSERT_TRUE(c && c->chart) << type;
        EXPECT_EQ(c->chart->series[0].points.size(), 3u) << type;
        const QImage img = report::renderPageImage(doc.pages[0], 100);
        // Counts only clearly red pixels, so blue marks and black text are left out. More than 20
        // show that the mark of A was drawn.
        int coloured = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor px = img.pixelColor(x, y);
                if (px.red() > 200 && px.green() < 60 && px.blue() < 60) ++coloured;
            }
        EXPECT_GT(coloured, 20) << type;
    }
}

// The line breaks and spaces around the text are dropped, the space between its words stays.
TEST(LayoutText, IndentationAroundABodyTextIsDropped) {
    Report rep;
    rep.loadFromXml(R"(<report><page><summary height="5"><text name="t" x="0" y="0" w="100" h="5">
        Total geral
      </text></summary></page></report>)");
    EXPECT_EQ(rep.prepare().pages[0].find(QStringLiteral("t"))->text,
              QStringLiteral("Total geral"));
}

} // namespace
