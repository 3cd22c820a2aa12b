#pragma once
// TGeral's form creation (at most one MDI child per class, modal forms).
#include <QString>

class TGeral;

class TGeralFormularios {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
