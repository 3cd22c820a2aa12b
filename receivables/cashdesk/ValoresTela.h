#pragma once
// Amounts as the cash desk forms show and read them: shown with the currency
// and two decimals, read from the number edits to the cent.
#include "platform/db/Currency.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

namespace recebiveis {
inline QString Moeda(Currency v) {
    return QStringLiteral("R$ ") + regional::formatGrouped(v.toDouble(), 2);
}
inline Currency ValorDe(const TFloatEdt* e) {
    return Currency::fromDouble(e->Valor()).roundedToCents();
}
} // namespace recebiveis
