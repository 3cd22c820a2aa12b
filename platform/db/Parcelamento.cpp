#include "Parcelamento.h"

namespace db {

QList<Currency> DivideEmParcelas(Currency total, int n) {
    QList<Currency> out;
    if (n < 1) return out;
    const int64_t centavos = total.roundedToCents().raw() / 100;
    const int64_t base = centavos / n; // rounds toward zero, so the remainder has the total's sign
    const int64_t resto = centavos - base * n;
    for (int i = 0; i < n; ++i) out << Currency::fromRaw((base + (i == 0 ? resto : 0)) * 100);
    return out;
}

QDate SomaMeses(const QDate& primeiro, int k) { return primeiro.addMonths(k); }

} // namespace db
