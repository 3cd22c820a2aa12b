#pragma once
// The mark-up ratios of the markup report: what a sale brought in over what
// the goods cost.
#include "platform/db/Currency.h"

namespace markup {

// The cost a ratio divides by: the unit cost times the quantity, or 1 when
// there is no cost (none recorded, or 0).
Currency Divisor(const Currency& custoUnitario, qint64 quantidade);
// A line's ratio, cut (not rounded) to two decimals.
Currency Cortado(const Currency& valor, const Currency& divisor);
// A summary's ratio, rounded to two decimals (half away from zero).
Currency Arredondado(const Currency& valor, const Currency& divisor);

} // namespace markup
