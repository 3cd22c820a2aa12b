#include "EnterAsTab.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace {

// The first enabled, visible action of a line edit: its chooser button.
QAction* botaoDoSeletorEnterTab(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return nullptr;
    for (QAction* a : e->actions())
        if (a->isEnabled() && a->isVisible()) return a;
    return nullptr;
}

// F4 and Alt+Down open any box's chooser; Space only a read-only one's (an
// editable box types its space).
bool abreSeletorEnterTab(QKeyEvent* ke, const QWidget* w) {
    const int k = ke->key();
    const Qt::KeyboardModifiers m = ke->modifiers() & ~Qt::KeypadModifier;
    if ((k == Qt::Key_F4 && m == Qt::NoModifier) || (k == Qt::Key_Down && m == Qt::AltModifier))
        return true;
    const auto* e = qobject_cast<const QLineEdit*>(w);
    return k == Qt::Key_Space && m == Qt::NoModifier && e && e->isReadOnly();
}

// Enter goes on past these: helper buttons beside a field ("+" to register a
// missing entry) and the ways out of the window.
bool passaAdiante(const QWidget* w) {
    if (!w) return false;
    if (w->property("EnterSalta").toBool()) return true;
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && (qobject_cast<const QPushButton*>(b) || qobject_cast<const QToolButton*>(b)) &&
           BotaoDeSaida(b);
}

} // namespace

bool BotaoDeSaida(const QAbstractButton* b) {
    if (!b) return false;
    const QString papel = b->property("Papel").toString();
    if (papel == QLatin1String("Sair")) return true;
    if (papel == QLatin1String("Acao")) return false;
    for (const QObject* p = b->parent(); p; p = p->parent()) {
        if (const auto* caixa = qobject_cast<const QDialogButtonBox*>(p)) {
            const QDialogButtonBox::ButtonRole r =
                    caixa->buttonRole(const_cast<QAbstractButton*>(b));
            if (r == QDialogButtonBox::RejectRole || r == QDialogButtonBox::NoRole) return true;
            if (r != QDialogButtonBox::InvalidRole) return false;
            break;
        }
        if (p->isWidgetType() && static_cast<const QWidget*>(p)->isWindow()) break;
    }
    QString texto = b->text();
    texto.remove(u'&');
    texto = texto.trimmed().toLower();
    static const QStringList saidas{QStringLiteral("cancelar"), QStringLiteral("cancela"),
                                    QStringLiteral("fechar"), QStringLiteral("sair"),
                                    QStringLiteral("voltar")};
    return saidas.contains(texto);
}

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
            for (QWidget* w : static_cast<QWidget*>(ce->child())->findChildren<QWidget*>())
                w->installEventFilter(this);
        }
        return false;
    }
    if (!enabled || event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->hasFocus()) return false;
    // A dialog opened from the form (a file chooser, a message) keeps its own
    // Enter: in a file chooser's name box it saves.
    if (auto* raiz = qobject_cast<QWidget*>(parent()); raiz && w->window() != raiz->window())
        return false;
    if (abreSeletorEnterTab(ke, w)) {
        if (QAction* botao = botaoDoSeletorEnterTab(w)) {
            botao->trigger();
            return true;
        }
        return false;
    }
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QVariant opt = w->property("EnterAsTab");
    if (opt.isValid() && !opt.toBool()) return false;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (!BotaoDeSaida(b)) {
            if (b->isEnabled()) b->click();
            return true;
        }
        // A way out is never taken by Enter: it moves on, as from a field.
    }
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QAbstractItemView*>(w))
        return false;
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->view() && cb->view()->isVisible())
        return false;
    // A date-time box takes Tab to walk its own sections (day, month, year,
    // hour, minute): Enter leaves the whole box at once.
    if (qobject_cast<QAbstractSpinBox*>(w)) {
        for (QWidget* p = w->nextInFocusChain(); p && p != w; p = p->nextInFocusChain()) {
            if (w->isAncestorOf(p) || p->window() != w->window() || p->focusProxy()) continue;
            if (!(p->focusPolicy() & Qt::TabFocus) || !p->isVisible() || !p->isEnabled() ||
                passaAdiante(p))
                continue;
            p->setFocus(Qt::TabFocusReason);
            return true;
        }
        return true;
    }
    avanca(w);
    return true;
}

void EnterAsTab::avanca(QWidget* w) {
    // focusNextChild is protected; a Tab key event does the same through the window.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    // Helper buttons and ways out are reached with Tab; Enter goes on to the
    // next field, or to the button that confirms.
    for (int i = 0; i < 16; ++i) {
        QWidget* agora = QApplication::focusWidget();
        if (!agora || agora == w || !passaAdiante(agora)) break;
        QKeyEvent mais(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(agora, &mais);
    }
}
