#include "Tela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

void CabeNaTela(QWidget* janela) {
    if (!janela || !janela->isWindow()) return;
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    // The frame the window system draws, at least a title bar's worth
    // (before the window is framed, and on systems that do not say, it is
    // not known).
    const QSize moldura =
            (janela->frameGeometry().size() - janela->size()).expandedTo(QSize(8, MolduraMinima));
    const QSize maximo = area.size() - moldura;
    if (janela->width() > maximo.width() || janela->height() > maximo.height())
        janela->resize(janela->size().boundedTo(maximo));
    QRect g = janela->frameGeometry();
    if (g.width() <= 0 || g.height() <= 0) g = QRect(janela->pos(), janela->size() + moldura);
    if (g.right() > area.right()) g.moveRight(area.right());
    if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
    if (g.left() < area.left()) g.moveLeft(area.left());
    if (g.top() < area.top()) g.moveTop(area.top());
    janela->move(g.topLeft());
}

} // namespace ui
