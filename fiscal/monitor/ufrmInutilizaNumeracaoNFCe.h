#pragma once
// The range of NFC-e numbers the eNotas monitor voids: first and last
// number and the reason. It only collects and checks them; the caller
// sends the void.
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;
class TIntegerEdt;

class TfrmInutilizaNumeracaoNFCe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInutilizaNumeracaoNFCe(QWidget* parent = nullptr);

    TIntegerEdt* edtNumeroInicial;
    TIntegerEdt* edtNumeroFinal;
    QLineEdit* edtJustificativa;
    QPushButton* btnInutilizar;

    // Closes with OK only for a range of positive numbers whose last is not
    // below its first, with a reason.
    void btnInutilizarClick();
};
