/*
 * Turns a widget tree into a Tab chain that follows the screen. collectTabOrder goes down from a
 * root, takes one parent's children at a time from orderedChildrenTabOrder, keeps those
 * chainedTabOrder accepts and descends into those that are not leaf controls; applyReadingOrder
 * then links the result in pairs. Separately, updateReadOnlyFocus gives or takes a box's Tab stop
 * by changing its focus policy, without touching the chain.
 */
#include "TabOrder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace ui {

namespace {

// Dynamic property with the focus policy a box had before it lost its Tab stop; it is set only
// while the policy is lowered, so its presence doubles as the flag.
const char* const kFocoOriginalTabOrder = "ivelo_focoAntesDeSomenteLeitura";

bool takesTabStop(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

// A control whose inner widgets are its own business.
bool isLeafControl(const QWidget* w) {
    // QScrollArea derives from QAbstractScrollArea, so without this early exit the test below
    // would call it a leaf and the controls inside it would not be collected.
    if (qobject_cast<const QScrollArea*>(w)) return false;
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

void collectLayoutTabOrder(QLayout* layout, QList<QWidget*>& out);

void collectItemTabOrder(QLayoutItem* item, QList<QWidget*>& out) {
    if (!item) return;
    if (QWidget* w = item->widget())
        out << w;
    else if (QLayout* l = item->layout())
        collectLayoutTabOrder(l, out);
}

void collectLayoutTabOrder(QLayout* layout, QList<QWidget*>& out) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        struct Cell {
            int row, col, index;
        };
        // A grid hands out its items in the order they were added, so each keeps its index while
        // sorted by row, then column: an item added third at row 0, column 1 goes before one added
        // first at row 1, column 0.
        QList<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            cells.append({r, c, i});
        }
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        for (const Cell& c : cells) collectItemTabOrder(grid->itemAt(c.index), out);
        return;
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int r = 0; r < form->rowCount(); ++r)
            for (QFormLayout::ItemRole role :
                 {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                collectItemTabOrder(form->itemAt(r, role), out);
        return;
    }
    // itemAt follows insertion order; a right-to-left or bottom-to-top box shows its first item
    // last, so its list is turned round.
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i) items << layout->itemAt(i);
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft ||
                box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    for (QLayoutItem* item : items) collectItemTabOrder(item, out);
}

// The child widgets of `w` in reading order.
QList<QWidget*> orderedChildrenTabOrder(QWidget* w) {
    QList<QWidget*> ordem;
    // Tab pages, like a scroll area's content below, are children of an inner widget and not of
    // `w`, so these branches return before the parent filter at the end, which would drop them.
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        ordem << tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) ordem << tabs->widget(i);
        return ordem;
    }
    if (auto* pilha = qobject_cast<QStackedWidget*>(w)) {
        for (int i = 0; i < pilha->count(); ++i) ordem << pilha->widget(i);
        return ordem;
    }
    if (auto* rolagem = qobject_cast<QScrollArea*>(w)) {
        if (rolagem->widget()) ordem << rolagem->widget();
        return ordem;
    }
    if (w->layout()) collectLayoutTabOrder(w->layout(), ordem);
    // Children placed by hand, or outside the layout: by position.
    QList<QWidget*> soltos;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || ordem.contains(c)) continue;
        soltos << c;
    }
    std::stable_sort(soltos.begin(), soltos.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    ordem << soltos;
    ordem.removeIf([w](const QWidget* c) { return c->parentWidget() != w || c->isWindow(); });
    return ordem;
}

// Controls that take no Tab stop now (a read-only box, a code box opened only
// on insert) are chained too, so they are in place when they take one.
bool chainedTabOrder(const QWidget* w) {
    // Qt gives its own inner widgets names that start with qt_, and a widget with a focus proxy
    // hands its focus on, so neither belongs in the chain.
    if (w->focusProxy() || w->objectName().startsWith(QLatin1String("qt_"))) return false;
    return takesTabStop(w) || w->focusPolicy() != Qt::NoFocus ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

void collectTabOrder(QWidget* w, QList<QWidget*>& out) {
    for (QWidget* c : orderedChildrenTabOrder(w)) {
        if (chainedTabOrder(c)) out << c;
        if (!isLeafControl(c)) collectTabOrder(c, out);
    }
}

bool isReadOnlyBox(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (!e->isReadOnly()) return false;
        // A picker: its button is the way to change it.
        for (const QAction* a : e->actions())
            if (a->isVisible()) return false;
        return true;
    }
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    return false;
}

} // namespace

QList<QWidget*> readingOrder(QWidget* root) {
    QList<QWidget*> out;
    collectTabOrder(root, out);
    return out;
}

void applyReadingOrder(QWidget* root) {
    const QList<QWidget*> ordem = readingOrder(root);
    // Each call places the second widget right after the first, so the pairs run front to back: A,
    // B, C gives (A, B), then (B, C).
    for (qsizetype i = 1; i < ordem.size(); ++i) QWidget::setTabOrder(ordem[i - 1], ordem[i]);
}

void updateReadOnlyFocus(QWidget* w) {
    const QVariant original = w->property(kFocoOriginalTabOrder);
    if (isReadOnlyBox(w)) {
        // A second call while the box is still read-only must stop here, or it would save
        // ClickFocus over the original policy. A box without Tab focus has no stop to lose.
        if (original.isValid() || !(w->focusPolicy() & Qt::TabFocus)) return;
        w->setProperty(kFocoOriginalTabOrder, static_cast<int>(w->focusPolicy()));
        w->setFocusPolicy(Qt::ClickFocus);
    } else if (original.isValid()) {
        w->setFocusPolicy(static_cast<Qt::FocusPolicy>(original.toInt()));
        // An invalid QVariant removes the dynamic property, so the next read-only spell saves the
        // policy afresh.
        w->setProperty(kFocoOriginalTabOrder, QVariant());
    }
}

} // namespace ui
