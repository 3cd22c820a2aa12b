// Every registered form opens in the work area of a common shop screen
// (1366 x 768) with its captions whole, and its lists' columns at least as
// wide as their captions; what does not fit scrolls instead of being crushed.
#include "IveloTest.h"
#include "TestDatabase.h"
#include "app/RegisterForms.h"
#include "core/FormRegistry.h"
#include "core/ModalResult.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

namespace {

class Janelas : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        logaCom({});
        dialogs->allowUnscriptedMessages = true;
        // Forms that ask for a sale, a duplicata or an instalment as they open are left without one.
        for (const char* busca : {"TfrmLocalizaVendaDuplicata", "TfrmLocalizaFaturas"})
            dialogs->onEveryModal(QLatin1String(busca), [](QDialog&) { return int(mrCancel); });
    }
};

// The columns a header shows narrower than their captions.
QStringList colunasEstreitas(const QHeaderView* h) {
    QStringList estreitas;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i) || h->sectionResizeMode(i) != QHeaderView::Interactive) continue;
        if (h->stretchLastSection() && h->visualIndex(i) == h->count() - 1) continue;
        if (h->sectionSize(i) < h->sectionSizeHint(i))
            estreitas << h->model()->headerData(i, Qt::Horizontal).toString();
    }
    return estreitas;
}

TEST_F(Janelas, EveryFormShowsItsCaptionsWholeInTheWorkAreaOfAShopScreen) {
    // Layout does not depend on the engine; opening every form of every
    // subsystem once is enough.
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "the same windows as on SQLite";
    // A 1366 x 768 screen less the main window's menu, toolbar and status bar.
    QMdiArea area;
    area.resize(1366, 620);
    area.show();
    for (const QString& nome : FormRegistry::instance().classNames()) {
        SCOPED_TRACE(nome.toStdString());
        QWidget* w = FormRegistry::instance().create(nome);
        ASSERT_TRUE(w);
        QPointer<QWidget> forma = w;
        QPointer<QMdiSubWindow> sub = area.addSubWindow(w);
        sub->show();
        // The layouts settle, then the frame follows them.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // A form may have closed itself (and its frame) on opening: nothing left to measure.
        if (!forma) {
            delete sub.data();
            QCoreApplication::processEvents();
            continue;
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
            EXPECT_GE(l->width(), l->minimumSizeHint().width()) << "caption cut: " << l->text().toStdString();
        }
        for (QTreeView* v : w->findChildren<QTreeView*>()) {
            if (v->isVisible() && !v->header()->isHidden()) {
                EXPECT_EQ(colunasEstreitas(v->header()), QStringList()) << v->objectName().toStdString();
            }
        }
        for (QTableView* v : w->findChildren<QTableView*>()) {
            if (v->isVisible() && !v->horizontalHeader()->isHidden()) {
                EXPECT_EQ(colunasEstreitas(v->horizontalHeader()), QStringList()) << v->objectName().toStdString();
            }
        }
        // A form may have closed itself (and its frame) on opening.
        delete sub.data();
        QCoreApplication::processEvents();
    }
}

} // namespace
