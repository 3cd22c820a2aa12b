#pragma once
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;
class QToolButton;

// Shows a link to be sent to the customer, with a button that copies it.
class TfrmLink : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmLink(QWidget* parent = nullptr);

    QLineEdit* edtLink;
    QToolButton* btnCopiar;
    QPushButton* btnFechar;

    void btnCopiarClick();
};
