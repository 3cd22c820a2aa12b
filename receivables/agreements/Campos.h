#pragma once
// The money edit the receivables forms build the same way.
#include "platform/ui/NumericEdits.h"

namespace recebiveis {

inline TFloatEdt* CampoValor(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace recebiveis
