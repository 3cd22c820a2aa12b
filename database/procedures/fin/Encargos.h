#pragma once
// The ledger's rule for what an instalment costs on a given day: the store's
// monthly interest spread over 30 days once its grace days are over, or the
// instalment's early-payment discount while they are not. The booklet, the
// cash desk, the retroactive posting and the procedure that checks every
// posting all take their figures from here, so what a screen shows is what
// the posting accepts.
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QList>

namespace recebiveis {

struct Encargos {
    Currency juros;       // interest owed, to the cent
    Currency desconto;    // early-payment discount, to the cent
    bool vencida = false; // the due date has come (grace days not counted)
    // The grace days are over: interest runs, the early-payment discount is
    // gone, and a discount may only take interest off. Inside the grace days
    // an instalment already due is still paid as one not yet due.
    bool atrasada = false;
};

// `taxaMensal`: the store's interest in percent a month; `diasCarencia`: its
// grace days; `prcDesconto`: the instalment's early-payment percentage.
// Each figure is rounded once, half away from zero.
Encargos EncargosNaData(Currency vlFatura, const QDateTime& vencimento, Currency prcDesconto,
                        Currency taxaMensal, int diasCarencia, const QDateTime& quando);

// The largest discount a posting of an instalment of `vlFatura` may carry
// with charges `e` when it is paid with methods of discount percentages
// `prcFormas` (those that pay in it, as registered): once overdue its
// interest; otherwise its early-payment discount or the largest the paying
// methods give.
Currency DescontoPermitido(const Encargos& e, Currency vlFatura, const QList<Currency>& prcFormas);

} // namespace recebiveis
