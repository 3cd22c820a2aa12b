// Every registered form, and every dialog the forms open, opens whole on a
// common shop screen (1366 x 768, less a 40-pixel task bar): inside the main
// window's work area or the screen, every control as tall as it needs and
// none cut by an edge or laid over another, its captions whole, a combo wide
// enough for what it shows and its lists' columns at least as wide as their
// captions. What does not fit scrolls instead of being crushed.
#include "IveloTest.h"
#include "TestDatabase.h"
#include "app/RegisterForms.h"
#include "core/FormRegistry.h"
#include "core/ModalResult.h"
#include "core/ufrmCad.h"
#include "core/ufrmPrincipal.h"
#include "platform/db/Query.h"
#include "platform/ui/FieldSizing.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

namespace {

// What a window gets of a 1366 x 768 screen with a task bar, its frame
// included, and the height of the title bar a window manager draws above it
// (the offscreen platform draws none).
const QSize AreaDaTela(1366, 768 - 40);
constexpr int BarraDeTitulo = 30;

class Janelas : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        // Every right, so that every page a form shows can be reached.
        QList<int> todas;
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral("SELECT cdOperacao FROM segOperacao"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            todas << q.FieldByName(QStringLiteral("cdOperacao")).AsInteger();
        logaCom(todas);
        dialogs->allowUnscriptedMessages = true;
        dialogs->allowUnscriptedInputs = true;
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

// Qt's own parts of composite controls: a combo's or spin box's box, a tab
// bar's arrows, a toolbar's extension, the frame of an MDI window.
bool parteInterna(const QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
                 qobject_cast<const QTabBar*>(p) || qobject_cast<const QMdiSubWindow*>(p) ||
                 qobject_cast<const QLineEdit*>(p));
}

// A control that shows something to read or to press.
bool controle(const QWidget* w) {
    if (parteInterna(w)) return false;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QString nome(const QWidget* w) {
    QString texto;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        texto = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        texto = b->text();
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        texto = c->currentText();
    return QStringLiteral("%1 %2 \"%3\"")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                 texto.left(40));
}

// Where a control is cut: an edge of one of its parents it reaches past,
// up to the window or to a scroll area (which scrolls to it).
QString corte(const QWidget* w, const QWidget* janela) {
    for (const QWidget* c = w; c != janela && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p)
            return {};
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QToolBar*>(p)) return {};
        if (!p->rect().contains(c->geometry()))
            return QStringLiteral("%1 passa da borda de %2 (%3 em %4x%5)")
                    .arg(nome(c), nome(p))
                    .arg(QStringLiteral("%1,%2 %3x%4")
                                 .arg(c->x())
                                 .arg(c->y())
                                 .arg(c->width())
                                 .arg(c->height()))
                    .arg(p->width())
                    .arg(p->height());
    }
    return {};
}

// The height a control needs to show itself whole.
int alturaNecessaria(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap())
        return l->heightForWidth(l->width());
    return w->minimumSizeHint().height();
}

// What is wrong with one window as it is shown now.
QStringList problemas(QWidget* janela) {
    QStringList out;
    QList<QWidget*> vistos;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != janela->window() || !controle(w)) continue;
        vistos << w;
        if (w->height() < alturaNecessaria(w))
            out << QStringLiteral("%1 esmagado: altura %2 de %3")
                            .arg(nome(w))
                            .arg(w->height())
                            .arg(alturaNecessaria(w));
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull() &&
                                                l->width() < l->minimumSizeHint().width())
            out << QStringLiteral("%1 cortado: largura %2 de %3")
                            .arg(nome(w))
                            .arg(w->width())
                            .arg(l->minimumSizeHint().width());
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->currentText().isEmpty()) {
            const int precisa = qMin(ui::comboWidthFor(c, c->currentText()),
                                     ui::comboWidthFor(c, QString(ui::MaxFittedChars, u'N')));
            if (c->width() < precisa)
                out << QStringLiteral("%1 cortado: largura %2 de %3")
                                .arg(nome(w))
                                .arg(c->width())
                                .arg(precisa);
        }
        if (const QString c = corte(w, janela); !c.isEmpty()) out << c;
    }
    // Two controls of one parent laid over each other.
    for (int i = 0; i < vistos.size(); ++i)
        for (int j = i + 1; j < vistos.size(); ++j) {
            QWidget* a = vistos[i];
            QWidget* b = vistos[j];
            if (a->parentWidget() != b->parentWidget()) continue;
            const QRect sobre = a->geometry().intersected(b->geometry());
            if (sobre.width() > 1 && sobre.height() > 1)
                out << QStringLiteral("%1 sobre %2").arg(nome(a), nome(b));
        }
    for (QTreeView* v : janela->findChildren<QTreeView*>())
        if (v->isVisible() && !v->header()->isHidden())
            for (const QString& c : colunasEstreitas(v->header()))
                out << QStringLiteral("coluna estreita em %1: %2").arg(v->objectName(), c);
    for (QTableView* v : janela->findChildren<QTableView*>())
        if (v->isVisible() && !v->horizontalHeader()->isHidden())
            for (const QString& c : colunasEstreitas(v->horizontalHeader()))
                out << QStringLiteral("coluna estreita em %1: %2").arg(v->objectName(), c);
    return out;
}

void assenta() {
    // The layouts settle, then the frames follow them.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// A window of its own (a dialog) on the shop's screen: whole inside it,
// nothing crushed.
void confereDialogo(QWidget& d, const QString& onde) {
    SCOPED_TRACE(onde.toStdString());
    if (!d.isVisible()) d.show();
    assenta();
    if (!d.isVisible()) return; // it closed itself on opening
    const QRect quadro = d.frameGeometry();
    EXPECT_LE(quadro.width(), AreaDaTela.width()) << "mais larga que a tela";
    EXPECT_LE(quadro.height() + BarraDeTitulo, AreaDaTela.height()) << "mais alta que a tela";
    EXPECT_TRUE(d.screen()->availableGeometry().contains(quadro)) << "fora da tela";
    const QStringList p = problemas(&d);
    EXPECT_TRUE(p.isEmpty()) << p.join(QStringLiteral("\n")).toStdString();
}

TEST_F(Janelas, EveryFormAndDialogOpensWholeOnAShopScreen) {
    // Layout does not depend on the engine; opening every window once is enough.
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "the same windows as on SQLite";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768))
            << "the tests' screen (TestMain)";

    // Dialogs a window opens as it shows are measured as they come.
    dialogs->onAnyModal([](QDialog& d) {
        confereDialogo(d, QStringLiteral("aberto por outra janela: ") +
                                  QString::fromLatin1(d.metaObject()->className()));
        d.hide();
        return int(mrCancel);
    });

    // The main window as the program shows it, maximised over the task bar.
    TfrmPrincipal principal;
    principal.show();
    assenta();
    const QSize moldura =
            principal.frameGeometry().size() - principal.size() + QSize(0, BarraDeTitulo);
    principal.setGeometry(
            QRect(QPoint(moldura.width() / 2, moldura.height()), AreaDaTela - moldura));
    assenta();
    const QRect area = principal.MDI->viewport()->rect();
    ASSERT_GT(area.height(), 500);

    QStringList percorridos;
    for (const QString& classe : FormRegistry::instance().classNames()) {
        SCOPED_TRACE(classe.toStdString());
        Local->CriaForm(classe);
        assenta();
        QMdiSubWindow* sub = principal.MDI->activeSubWindow();
        // A form may have closed itself (and its frame) on opening: nothing left to measure.
        if (!sub || !sub->widget() ||
            sub->widget()->property("ClasseFormulario").toString() != classe) {
            for (QMdiSubWindow* s : principal.MDI->subWindowList()) delete s;
            continue;
        }
        percorridos << classe;
        QWidget* form = sub->widget();
        const auto mede = [&](const char* como) {
            SCOPED_TRACE(como);
            EXPECT_TRUE(area.contains(sub->geometry())) << "a janela passa da área de trabalho";
            const QStringList p = problemas(form);
            EXPECT_TRUE(p.isEmpty()) << p.join(QStringLiteral("\n")).toStdString();
        };
        mede("aberta");
        // A record being typed shows the pages of its fields.
        if (auto* cad = qobject_cast<TfrmCad*>(form);
            cad && cad->tbtInclui->isVisible() && cad->tbtInclui->isEnabled()) {
            cad->tbtInclui->click();
            assenta();
            mede("incluindo");
            for (QTabWidget* abas : form->findChildren<QTabWidget*>()) {
                if (!abas->isVisible()) continue;
                for (int i = 0; i < abas->count(); ++i) {
                    if (!abas->isTabEnabled(i) || !abas->isTabVisible(i)) continue;
                    abas->setCurrentIndex(i);
                    assenta();
                    mede(qPrintable(QStringLiteral("incluindo, página ") + abas->tabText(i)));
                }
            }
            if (cad->tbtCancela->isEnabled()) cad->tbtCancela->click();
            assenta();
        }
        for (QMdiSubWindow* s : principal.MDI->subWindowList()) delete s;
        QCoreApplication::processEvents();
    }
    for (const QString& classe : FormRegistry::instance().dialogNames()) {
        std::unique_ptr<QWidget> d(FormRegistry::instance().createDialogo(classe, &principal));
        ASSERT_TRUE(d) << classe.toStdString();
        confereDialogo(*d, classe);
        percorridos << classe;
    }
    // The walk reaches the windows named in the complaints of the shops.
    for (const char* f :
         {"TfrmImpMapaVendas", "TfrmSelecionaAtividade", "TfrmCadSolicitacaoGarantia",
          "TfrmMonitoramentoSolicitacoes", "TfrmModificarAtividade"})
        EXPECT_TRUE(percorridos.contains(QLatin1String(f))) << f;
}

} // namespace
