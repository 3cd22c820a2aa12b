#pragma once
#include "CadastroDescricaoGarantia.h"

// The parts of a pair of spectacles a warranty request names.
class TfrmCadPartesOculos : public TfrmCadDescricaoGarantia {
    Q_OBJECT
public:
    explicit TfrmCadPartesOculos(QWidget* parent = nullptr);
};
