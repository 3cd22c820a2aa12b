#pragma once
#include "CadastroDescricaoGarantia.h"

// The kinds of damage a warranty request names.
class TfrmCadAvaria : public TfrmCadDescricaoGarantia {
    Q_OBJECT
public:
    explicit TfrmCadAvaria(QWidget* parent = nullptr);
};
