#include "Encargos.h"

namespace recebiveis {

Encargos EncargosNaData(Currency vlFatura, const QDateTime& vencimento, Currency prcDesconto,
                        Currency taxaMensal, int diasCarencia, const QDateTime& quando) {
    Encargos e;
    e.vencida = vencimento <= quando;
    const QDateTime fimCarencia = vencimento.addDays(diasCarencia);
    if (fimCarencia < quando) {
        // vlFatura x (rate / 30) x days / 100, the days counted from the end
        // of the grace period (midnights crossed).
        const qint64 dias = fimCarencia.date().daysTo(quando.date());
        e.juros = vlFatura.mulDiv(taxaMensal.raw() * dias, 3000 * Currency::Scale, 2);
    } else {
        e.desconto = vlFatura.percent(prcDesconto);
    }
    return e;
}

} // namespace recebiveis
