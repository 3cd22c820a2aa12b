#pragma once
// TGeral's login and passwords.
#include <QString>

class TGeral;

class TGeralLogin {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
