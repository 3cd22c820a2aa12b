#pragma once
// TGeral's list, combo, check-list, list-view and grid helpers.
#include <QString>

class TGeral;

class TGeralControles {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
