// The preview of a report opens whole on a shop's screen (1366 x 768): its
// frame and title bar inside the screen's free area.
#include "ReportTestUtil.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Tela.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(Preview, OpensWholeOnAShopScreen) {
    report::Report rep;
    rt::load(rep, QStringLiteral("pages.ivr"));
    auto data = std::make_shared<report::TableDataSource>(QStringList{QStringLiteral("nome")});
    data->appendRow({report::Value(QStringLiteral("primeira"))});
    rep.setDataset(QStringLiteral("Dados"), data);
    report::PreviewDialog d(rep);
    d.show();
    QApplication::processEvents();
    const QRect area = d.screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1366, 768)) << "the tests' screen";
    // The window system's title bar, which the offscreen platform does not draw.
    const int titulo = qMax(0, ui::MolduraMinima - (d.frameGeometry().height() - d.height()));
    const QRect quadro = d.frameGeometry().adjusted(0, -titulo, 0, 0);
    EXPECT_LE(quadro.height(), area.height());
    EXPECT_LE(quadro.width(), area.width());
    EXPECT_TRUE(area.contains(quadro.translated(0, qMax(0, area.top() - quadro.top()))));
    EXPECT_GE(d.height(), 400) << "still big enough to read a page";
}
