#pragma once
#include "Geral.h"

// The one global object: the product's identity plus TGeral's state.
class TLocal : public TGeral {
public:
    // Sets the identity, then runs TGeral's start-up (folders, Config.ini, server choice).
    TLocal();
    ~TLocal() override;

    // Splits a version text on its points; a missing part is "0".
    static QStringList PartesVersao(const QString& versao);
};
