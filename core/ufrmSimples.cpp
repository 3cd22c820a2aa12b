#include "ufrmSimples.h"
#include "Local.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Aceleradores.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/ColumnSizing.h"
#include "platform/ui/FieldSizing.h"
#include "platform/ui/FieldStyle.h"
#include "platform/ui/Rolagem.h"
#include "platform/ui/TabOrder.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QStyle>
#include <QHeaderView>

namespace {

// An MDI child's frame is never smaller than its form needs (by the user's
// hand or the area's), as far as the main window's work area allows.
void acompanhaMinimo(QMdiSubWindow* sub) {
    if (!sub->mdiArea()) return;
    if (QLayout* l = sub->layout()) l->invalidate();
    const QSize minimo = sub->minimumSizeHint().boundedTo(sub->mdiArea()->viewport()->size());
    sub->setMinimumSize(minimo);
    if (sub->width() < minimo.width() || sub->height() < minimo.height())
        sub->resize(sub->size().expandedTo(minimo));
}
std::function<void(const std::exception&)>& tratador() {
    static std::function<void(const std::exception&)> f;
    return f;
}

} // namespace

TfrmSimples::TfrmSimples(QWidget* parent) : QDialog(parent) {
    ui::installFieldStyle();
    setProperty("Tag", 0);
    ACBrEnterTab1 = EnterAsTab::install(this);
    ACBrEnterTab1->setObjectName(QStringLiteral("ACBrEnterTab1"));
    installEventFilter(this);
}

int TfrmSimples::Tag() const { return property("Tag").toInt(); }
void TfrmSimples::setTag(int tag) { setProperty("Tag", tag); }

void TfrmSimples::setTratadorExcecoes(std::function<void(const std::exception&)> f) {
    tratador() = std::move(f);
}

void TfrmSimples::TrataExcecao(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    // A procedure's refusal is the answer the user must read, not a fault.
    if (const auto* recusa = dynamic_cast<const db::Recusa*>(&e)) {
        if (Local) Local->MSG_OK(recusa->Message(), true);
        return;
    }
    if (tratador())
        tratador()(e);
    else if (Local)
        Local->MSG_ERRO(e);
}

void TfrmSimples::Evento(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        TrataExcecao(e);
    }
}

QMdiSubWindow* TfrmSimples::JanelaMDI() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool TfrmSimples::Fechar() {
    if (QMdiSubWindow* sub = JanelaMDI()) return sub->close();
    return close();
}

void TfrmSimples::setModalResult(int r) {
    if (JanelaMDI()) {
        setResult(r);
        Fechar();
        return;
    }
    done(r);
}

void TfrmSimples::reject() {
    // Every way out (Esc, the close box, a Cancel button) passes FormClose.
    if (isVisible())
        Fechar();
    else
        done(mrCancel);
}

void TfrmSimples::closeEvent(QCloseEvent* e) {
    e->accept();
    FormClose(e);
    if (!e->isAccepted()) return;
    if (QMdiSubWindow* sub = JanelaMDI()) {
        // An MDI child is freed with its window.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_DeleteOnClose);
        return;
    }
    if (isVisible()) {
        if (result() == mrNone) setResult(mrCancel);
        done(result());
    }
}

void TfrmSimples::FormClose(QCloseEvent*) {}

void TfrmSimples::FormKeyDown(QKeyEvent*) {}

void TfrmSimples::instalaFiltroTeclas(QObject* o) {
    o->installEventFilter(this);
    for (QObject* c : o->children())
        if (c->isWidgetType()) instalaFiltroTeclas(c);
}

bool TfrmSimples::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::LayoutRequest && m_shownOnce) {
        // The form's own layout runs first, then its frame follows.
        QTimer::singleShot(0, this, [this] {
            if (QMdiSubWindow* sub = JanelaMDI()) acompanhaMinimo(sub);
        });
        return false;
    }
    if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType()) {
        ui::updateReadOnlyFocus(static_cast<QWidget*>(watched));
        ui::refreshFieldStyle(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() == QEvent::ChildAdded) {
        QObject* c = static_cast<QChildEvent*>(event)->child();
        if (c->isWidgetType()) instalaFiltroTeclas(c);
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        m_ultimaTecla = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    // The form sees each key once, before the control that has the focus: a
    // key the control ignores travels up to the form as the same event.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (w == this) {
        if (event == m_ultimaTecla) {
            m_ultimaTecla = nullptr;
            return false;
        }
    } else {
        if (!w->hasFocus()) return false;
        m_ultimaTecla = event;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    ke->ignore();
    bool consumida = false;
    Evento([&] {
        FormKeyDown(ke);
        consumida = ke->isAccepted();
    });
    if (!consumida) ke->accept(); // back to the default of a delivered event
    return consumida;
}

void TfrmSimples::keyPressEvent(QKeyEvent* e) {
    // A key no control wanted. Esc closes the form unless blocked; Enter
    // belongs to Enter-as-Tab and the controls, never to a default button.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        if (!flBloqueiaESC) Evento([this] { Fechar(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSimples::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        Evento([this] { FormShow(); });
        Evento([this] { ArrumaTela(); });
    }
}

void TfrmSimples::ArrumaTela() {
    // Every form alike, whatever order its controls were made in and whatever
    // font the machine has: boxes fit what they hold, Tab follows the screen,
    // read-only boxes take no Tab stop, and the window holds its content.
    ui::fitFields(this);
    // Alt+letter reaches one control only, whichever part of the form gave the caption.
    ui::DistribuiAceleradores(this);
    // A list's columns are as wide as their captions and cells need (and stay
    // so as rows come and go). The window opens wide enough to show them, as
    // far as its room allows; where it cannot, the list scrolls sideways: the
    // columns never make the form's captions and boxes give way.
    int falta = 0;
    for (QAbstractItemView* v : findChildren<QAbstractItemView*>()) {
        auto* arvore = qobject_cast<QTreeView*>(v);
        auto* tabela = qobject_cast<QTableView*>(v);
        QHeaderView* h = arvore ? arvore->header() : tabela ? tabela->horizontalHeader() : nullptr;
        if (!h || h->isHidden() || h->count() == 0) continue;
        const int largura = ui::keepColumnsFitted(v);
        const int quer = qMin(largura + 2 * v->frameWidth() +
                                      v->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                              960);
        if (v->isVisibleTo(this)) falta = qMax(falta, quer - v->width());
    }
    // A toolbar keeps its captions whole: the page below gives way instead.
    for (QToolBar* t : findChildren<QToolBar*>())
        t->setMinimumHeight(qMax(t->minimumHeight(), t->sizeHint().height()));
    for (QWidget* w : findChildren<QWidget*>()) {
        ui::updateReadOnlyFocus(w);
        ui::showFromStart(w);
    }
    ui::applyReadingOrder(this);
    QWidget* janela = JanelaMDI() ? static_cast<QWidget*>(JanelaMDI()) : this;
    if (QLayout* l = layout()) l->activate();
    // The MDI frame measures the form anew: the boxes fitted above may have
    // grown it, and a frame kept at the old measure crushes the captions.
    if (QLayout* l = janela != this ? janela->layout() : nullptr) {
        updateGeometry();
        l->invalidate();
        l->activate();
    }
    // The room: the main window's work area, or the screen (less a title
    // bar, which a window system adds even where it does not say so yet).
    QSize sala(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QMdiSubWindow* sub = JanelaMDI();
    QSize moldura = janela->size() - size();
    if (sub && sub->mdiArea()) {
        sala = sub->mdiArea()->viewport()->size();
    } else if (isWindow() && screen()) {
        moldura = (frameGeometry().size() - size()).expandedTo(QSize(8, 32));
        sala = screen()->availableGeometry().size() - moldura;
        moldura = QSize();
    }
    // What does not fit scrolls instead of being crushed: first the pages of
    // its page controls, then, when that is not enough, the whole form. It
    // still opens as big as its content wants, as far as the room allows.
    const auto precisa = [this, &moldura] {
        if (QLayout* l = layout()) l->activate();
        return minimumSizeHint() + moldura;
    };
    const QSize pedido = precisa();
    bool rola = false;
    if (pedido.width() > sala.width() || pedido.height() > sala.height()) {
        rola = true;
        for (QTabWidget* t : findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) ui::RolaConteudo(t->widget(i));
        const QSize agora = precisa();
        if (agora.width() > sala.width() || agora.height() > sala.height()) ui::RolaConteudo(this);
        if (QLayout* l = janela != this ? janela->layout() : nullptr) l->invalidate();
        if (QLayout* l = layout()) l->activate();
    }
    QSize alvo = janela->size().expandedTo(rola ? pedido : janela->minimumSizeHint());
    if (sub || rola) alvo = alvo.boundedTo(sala);
    if (falta > 0) alvo.setWidth(qMax(alvo.width(), qMin(janela->width() + falta, sala.width())));
    if (alvo != janela->size()) janela->resize(alvo);
    // Now, and as the form grows later (lists and combos filled after opening: eventFilter).
    if (sub) acompanhaMinimo(sub);
    posicionaJanela();
}

void TfrmSimples::posicionaJanela() {
    if (JanelaMDI() || !isWindow()) return;
    QWidget* dono = parentWidget() ? parentWidget()->window() : nullptr;
    if (!dono && Local) dono = Local->JanelaPrincipal.data();
    if (dono == this || (dono && !dono->isVisible())) dono = nullptr;
    QScreen* tela = dono ? dono->screen() : screen();
    const QRect area = tela ? tela->availableGeometry() : QRect();
    QRect g = frameGeometry();
    // poDefault over the main window was placed by centraNaJanelaPrincipal.
    const bool colocada =
            Position == poDesigned || (Position == poDefault && Local && Local->JanelaPrincipal);
    if (!colocada) g.moveCenter(dono ? dono->frameGeometry().center() : area.center());
    if (area.isValid()) {
        // Whole on the screen: the title bar first, when the window is taller than the screen.
        if (g.right() > area.right()) g.moveRight(area.right());
        if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
        if (g.left() < area.left()) g.moveLeft(area.left());
        if (g.top() < area.top()) g.moveTop(area.top());
    }
    move(g.topLeft());
}

void TfrmSimples::FormShow() {
    if (Position == poDefault) centraNaJanelaPrincipal();
}

void TfrmSimples::centraNaJanelaPrincipal() {
    QWidget* principal = Local ? Local->JanelaPrincipal.data() : nullptr;
    if (!principal) return;
    QWidget* janela = JanelaMDI() ? static_cast<QWidget*>(JanelaMDI()) : this;
    const int left = principal->width() / 2 - janela->width() / 2;
    int top = (principal->height() - 105) / 2 - janela->height() / 2;
    if (top < 0) top = 0;
    if (JanelaMDI())
        janela->move(left, top);
    else
        janela->move(principal->frameGeometry().topLeft() + QPoint(left, top));
}
