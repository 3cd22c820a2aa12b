#pragma once
// TGeral's files, folders, uploads, downloads and FTP.
#include <QString>

class TGeral;

class TGeralArquivos {
public:
protected:
    TGeral& geral();
    const TGeral& geral() const;
};
