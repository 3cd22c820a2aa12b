#include "EnterAsTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

EnterAsTab* EnterAsTab::install(QWidget* root) {
    auto* f = new EnterAsTab(root);
    root->installEventFilter(f);
    return f;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(event);
        if (ce->child()->isWidgetType()) {
            ce->child()->installEventFilter(this);
            for (QWidget* w : static_cast<QWidget*>(ce->child())->findChildren<QWidget*>()) w->installEventFilter(this);
        }
        return false;
    }
    if (!enabled || event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->hasFocus()) return false;
    const QVariant opt = w->property("EnterAsTab");
    if (opt.isValid() && !opt.toBool()) return false;
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QAbstractItemView*>(w))
        return false;
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->view() && cb->view()->isVisible()) return false;
    QWidget* top = w->window();
    if (top) {
        // focusNextChild is protected; a Tab key event does the same through the window.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
    }
    return true;
}
