/*
 * Works out an instalment's interest or early-payment discount on a given moment, and from that
 * the largest discount a posting may carry. Only one of the two figures is ever set; the other
 * stays at its default.
 */
#include "Encargos.h"

#include <algorithm>

namespace recebiveis {

Encargos EncargosNaData(Currency vlFatura, const QDateTime& vencimento, Currency prcDesconto,
                        Currency taxaMensal, int diasCarencia, const QDateTime& quando) {
    Encargos e;
    e.vencida = vencimento <= quando;
    const QDateTime fimCarencia = vencimento.addDays(diasCarencia);
    e.atrasada = fimCarencia < quando;
    if (e.atrasada) {
        // vlFatura x (rate / 30) x days / 100, the days counted from the end
        // of the grace period (midnights crossed).
        const qint64 dias = fimCarencia.date().daysTo(quando.date());
        // 3000 is 30 days times 100 percent. For example, 100.00 at 3% a month, 10 days late,
        // gives 100 x 30 / 3000 = 1.00.
        e.juros = vlFatura.mulDiv(taxaMensal.raw() * dias, 3000 * Currency::Scale, 2);
    } else {
        e.desconto = vlFatura.percent(prcDesconto);
    }
    return e;
}

Currency DescontoPermitido(const Encargos& e, Currency vlFatura, const QList<Currency>& prcFormas) {
    if (e.atrasada) return e.juros;
    Currency maior = e.desconto;
    for (Currency prc : prcFormas) maior = std::max(maior, vlFatura.percent(prc));
    return maior;
}

} // namespace recebiveis
