/*
 * Declares the product model form, which adds a named field pointer.
 */
#pragma once
#include "ufrmCadClassificacao.h"

// Product models.
class TfrmCadModelo : public TfrmCadClassificacao {
    Q_OBJECT
public:
    explicit TfrmCadModelo(QWidget* parent = nullptr);
    QLineEdit* edtNmModelo;
};
