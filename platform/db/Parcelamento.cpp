#include "Parcelamento.h"

namespace db {

QList<Currency> DivideEmParcelas(Currency total, int n) { return total.split(n); }

QDate SomaMeses(const QDate& primeiro, int k) { return primeiro.addMonths(k); }

} // namespace db
