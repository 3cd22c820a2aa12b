#pragma once
// The ledger's rule for what an instalment costs on a given day: the store's
// monthly interest spread over 30 days once its grace days are over, or the
// instalment's early-payment discount while they are not. The booklet view
// computes the same figures for the server's clock; a posting on another day
// (a retroactive one) and the procedure that checks every posting use this.
#include "platform/db/Currency.h"

#include <QDateTime>

namespace recebiveis {

struct Encargos {
    Currency juros;       // interest owed, to the cent
    Currency desconto;    // early-payment discount, to the cent
    bool vencida = false; // the due date has come (grace days not counted)
};

// `taxaMensal`: the store's interest in percent a month; `diasCarencia`: its
// grace days; `prcDesconto`: the instalment's early-payment percentage.
// Each figure is rounded once, half away from zero.
Encargos EncargosNaData(Currency vlFatura, const QDateTime& vencimento, Currency prcDesconto,
                        Currency taxaMensal, int diasCarencia, const QDateTime& quando);

} // namespace recebiveis
