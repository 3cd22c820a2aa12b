#include "GuardaPaginas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

GuardaPaginas::GuardaPaginas(QTabWidget* pgc, std::function<bool(int)> permite)
    : QObject(pgc), m_pgc(pgc), m_permite(std::move(permite)) {
    pgc->installEventFilter(this);
    pgc->tabBar()->installEventFilter(this);
}

bool GuardaPaginas::eventFilter(QObject* watched, QEvent* e) {
    int destino = -2;
    const int atual = m_pgc->currentIndex();
    // Keys and the wheel move to a neighbouring page.
    const int outra = m_pgc->count() > 1 ? (atual + 1) % m_pgc->count() : -1;
    if (watched == m_pgc->tabBar()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            destino = m_pgc->tabBar()->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            break;
        case QEvent::Wheel:
        case QEvent::Shortcut: destino = outra; break;
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End)
                destino = outra;
            break;
        }
        default: break;
        }
    } else if (watched == m_pgc && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int k = ke->key();
        if ((ke->modifiers() & Qt::ControlModifier) &&
            (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_PageUp ||
             k == Qt::Key_PageDown))
            destino = outra;
    }
    if (destino == -2) return false;
    if (destino < 0 || destino == atual) return false;
    return !m_permite(destino);
}
