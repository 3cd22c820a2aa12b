#pragma once
// TGeral's Excel workbooks, object serialisation and XML lookups.
#include <QString>

class TGeral;

class TGeralExcel {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
