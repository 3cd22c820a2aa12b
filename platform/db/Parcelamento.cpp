/*
 * Works out instalments, due dates and net card values.
 */
#include "Parcelamento.h"

namespace db {

QList<Currency> DivideEmParcelas(Currency total, int n) { return total.split(n); }

QDate SomaMeses(const QDate& primeiro, int k) { return primeiro.addMonths(k); }

Currency LiquidoDaTaxa(Currency valor, Currency taxa) {
    // 100 percent in raw units: a 2,5 fee leaves 97,5 / 100.
    constexpr int64_t Cem = 100 * Currency::Scale;
    return valor.mulDiv(Cem - taxa.raw(), Cem, 2);
}

} // namespace db
