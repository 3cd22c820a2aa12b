#pragma once
// The discount a user may grant in a debt agreement: one rule, applied by the
// agreement form as the discount is typed and at save, and by the agreement's
// insert procedure against the rights the user holds in the database.
#include "platform/db/Currency.h"

#include <QString>
#include <functional>

namespace recebiveis {

inline constexpr int OpDescontoAcordo15 = 100000068;
inline constexpr int OpDescontoAcordo25 = 100000069;
inline constexpr int OpDescontoAcordo50 = 100000070;
inline constexpr int OpDescontoAcordo75 = 100000071;
inline constexpr int OpDescontoAcordoTotal = 100000072;
inline constexpr int OpAcrescimoAcordo = 100000097;

struct RecusaDesconto {
    QString mensagem; // empty: the discount is accepted
    bool iconeErro = false;
    bool aceito() const { return mensagem.isEmpty(); }
};

// Whether `desconto` may be granted on the agreement total `total` by a user
// holding the operations `possui` answers for. Several caps held: the
// smallest applies. A negative discount is never accepted (it would raise
// the total without the surcharge's right).
RecusaDesconto VerificaDescontoAcordo(Currency desconto, Currency total,
                                      const std::function<bool(int)>& possui);

// Whether an agreement's surcharges (all entries together) may be added on
// top of what is renegotiated: never negative, only by a holder of
// OpAcrescimoAcordo, and never more than the agreement's interest (the late
// interest of the replaced instalments by the store's rule), so a surcharge
// re-charges at most what the debt carries in interest. The refusal's
// message, or empty.
QString RecusaAcrescimoAcordo(Currency acrescimos, Currency juros, bool possuiOperacao);

} // namespace recebiveis
