/*
 * Builds a read-only line edit whose trailing action passes its trigger on as the RightButtonClick
 * signal, so the value is changed through the button and not by typing.
 */
#include "TButtonedEdit.h"

#include <QAction>
#include <QStyle>

TButtonedEdit::TButtonedEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    RightButton = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                            QLineEdit::TrailingPosition);
    RightButton->setToolTip(QStringLiteral("Pesquisar..."));
    connect(RightButton, &QAction::triggered, this, &TButtonedEdit::RightButtonClick);
}

void TButtonedEdit::setNome(const QString& nome) {
    setObjectName(nome);
    RightButton->setObjectName(nome + QStringLiteral("RightButton"));
}
