#include "ufrmSimples.h"

#include <QKeyEvent>

TfrmSimples::TfrmSimples(QWidget* parent) : QDialog(parent) {}

void TfrmSimples::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (!flBloqueiaESC) {
            if (isModal()) done(mrCancel);
            else close();
        }
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSimples::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}
