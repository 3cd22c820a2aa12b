#pragma once
#include "TramitesOS.h"
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;

// Records the delivery of an order to the customer, by name.
class TfrmModificarAtividade : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmModificarAtividade(QWidget* parent = nullptr);

    lab::OSListada OS;
    QLineEdit* edtPaciente;
    QLineEdit* edtAtividade;
    QLineEdit* edtLoja;
    QLineEdit* edtUnidade;
    QLineEdit* edtNome;
    QPushButton* btnCancelar;
    QPushButton* btnGravar;

    void btnGravarClick();
};
