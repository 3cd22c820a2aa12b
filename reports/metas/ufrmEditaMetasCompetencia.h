#pragma once
#include "core/ufrmSimples.h"

class QPushButton;
class TFloatEdt;

// The three goal amounts of one store for one competence. Leaving Standart
// proposes Premium and Master from the competence's percentages; leaving
// Premium proposes Master again. The caller stores what the dialog returns.
class TfrmEditaMetasCompetencia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEditaMetasCompetencia(QWidget* parent = nullptr);

    // The competence's percentages, set by the caller.
    double prStandart = 0;
    double prPremium = 0;
    double prMaster = 0;

    TFloatEdt* edtStandart;
    TFloatEdt* edtPremium;
    TFloatEdt* edtMaster;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    void edtStandartExit();
    void edtPremiumExit();
    void btnSalvarClick();
};
