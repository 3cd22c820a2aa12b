#pragma once
#include "ufrmCadClassificacao.h"

// Product manufacturers.
class TfrmCadFabricante : public TfrmCadClassificacao {
    Q_OBJECT
public:
    explicit TfrmCadFabricante(QWidget* parent = nullptr);
    QLineEdit* edtNmFabricante;
};
