#pragma once
// TGeral's operation codes and what the user may do.
#include <QString>

class TGeral;

class TGeralPermissoes {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
