#pragma once
// TGeral's validation and formatting routines.
#include <QString>

class TGeral;

class TGeralFormatacao {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
