#pragma once
#include "ufrmCadClassificacao.h"

// Product materials (opened from the product form only).
class TfrmCadMaterial : public TfrmCadClassificacao {
    Q_OBJECT
public:
    explicit TfrmCadMaterial(QWidget* parent = nullptr);
    QLineEdit* edtnmMaterial;
};
