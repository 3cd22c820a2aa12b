#pragma once
#include "Garantias.h"
#include "core/ufrmSimples.h"

class QPlainTextEdit;
class QPushButton;
class TFloatEdt;

// The value and description of a credit a warranty request gives its sale.
// Ends with mrOk only for a value within both limits; writing the credit is
// the caller's (garantias::GeraCredito checks again where it writes).
class TfrmGerarCreditoGarantia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmGerarCreditoGarantia(QWidget* parent = nullptr);

    // Set by the caller: the sale's total and the value of the product's line.
    garantias::LimitesCredito Limites;

    TFloatEdt* edtCredito;
    QPlainTextEdit* edtDescricao;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    // The value typed, in cents.
    Currency Valor() const;
    // The description as typed.
    QString Descricao() const;

    void btnSalvarClick();
};
