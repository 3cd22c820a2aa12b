/*
 * Turns QLabel's mouse events into signals, each sent after the base handler has run.
 */
#include "LabelClicavel.h"

#include <QMouseEvent>

TLabelClicavel::TLabelClicavel(const QString& texto, QWidget* parent) : QLabel(texto, parent) {
    setCursor(Qt::PointingHandCursor);
}

void TLabelClicavel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // A left press dragged off the label and released outside does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void TLabelClicavel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    emit entered();
}

void TLabelClicavel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    emit left();
}
