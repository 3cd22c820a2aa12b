/*
 * Declares the brand form, which adds just a named field pointer.
 */
#pragma once
#include "ufrmCadClassificacao.h"

// Brands of products.
class TfrmCadMarca : public TfrmCadClassificacao {
    Q_OBJECT
public:
    explicit TfrmCadMarca(QWidget* parent = nullptr);
    QLineEdit* edtNmMarca;
};
