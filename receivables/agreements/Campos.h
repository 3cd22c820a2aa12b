#pragma once
// Controls the receivables forms build the same way: a button that is no
// default button, a money edit.
#include "platform/ui/NumericEdits.h"

#include <QPushButton>

namespace recebiveis {

inline QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

inline TFloatEdt* CampoValor(QWidget* pai, const char* nome, bool somenteLeitura) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace recebiveis
