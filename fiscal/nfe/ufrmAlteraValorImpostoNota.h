#pragma once
// The ICMS, IPI and ICMS ST values of one NF-e item, typed by hand. The
// caller fills the three edits and reads them back when it closes with OK.
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

class QPushButton;
class TFloatEdt;

class TfrmAlteraValorImpostoNota : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlteraValorImpostoNota(QWidget* parent = nullptr);

    TFloatEdt* edtIcms;
    TFloatEdt* edtIPI;
    TFloatEdt* edtICMSST;
    QPushButton* btnAlterar;
    QPushButton* btnCancelar;

    // The three values to the cent.
    Currency vlICMS() const;
    Currency vlIPI() const;
    Currency vlICMSST() const;

    void btnAlterarClick();
};
