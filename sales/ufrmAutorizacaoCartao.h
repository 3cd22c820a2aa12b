#pragma once
#include "core/ufrmSimples.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Collects the card's authorisation code and NSU; writes nothing. The caller
// reads the two fields after mrOk.
class TfrmAutorizacaoCartao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAutorizacaoCartao(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* edtautorizacao;
    QLineEdit* edtNSU;
    QPushButton* btnOK;

    void btnOKClick();
};
