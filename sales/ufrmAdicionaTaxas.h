#pragma once
#include "core/ufrmSimples.h"

class QPushButton;
class TFloatEdt;
class TIntegerEdt;

// One card fee of a payment method: an instalment count and its fee in
// percent. The caller shows it modally and, on mrOk, reads the two edits.
class TfrmAdicionaTaxas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAdicionaTaxas(QWidget* parent = nullptr);

    TIntegerEdt* iedtParcelas; // "Qt. Parcelas"
    TFloatEdt* fedtTaxa;       // "Taxa" (%)
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

    void btnGravarClick();
    void btnCancelarClick();
};
