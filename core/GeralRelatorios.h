#pragma once
// TGeral's report loading.
#include <QString>

class TGeral;

class TGeralRelatorios {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
