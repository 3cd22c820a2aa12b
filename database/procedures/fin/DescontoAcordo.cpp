/*
 * Decides whether an agreement's discount or surcharge is acceptable from the amounts and rights
 * handed in, without reading the database itself, and answers with the refusal's text or an empty
 * result.
 */
#include "DescontoAcordo.h"

using namespace Qt::StringLiterals;

namespace recebiveis {

RecusaDesconto VerificaDescontoAcordo(Currency desconto, Currency total,
                                      const std::function<bool(int)>& possui) {
    if (desconto < Currency()) return {u"Verifique o valor correto do desconto!"_s, true};
    if (desconto == Currency()) return {};
    // The full right is tested first and ends the check, so lower caps held beside it do not bind.
    if (possui(OpDescontoAcordoTotal)) {
        if (desconto > total) return {u"Verifique o valor correto do desconto!"_s, true};
        return {};
    }
    struct Teto {
        int operacao;
        int64_t percentual;
    };
    static constexpr Teto tetos[] = {{OpDescontoAcordo75, 75},
                                     {OpDescontoAcordo50, 50},
                                     {OpDescontoAcordo25, 25},
                                     {OpDescontoAcordo15, 15}};
    bool algum = false;
    // Every cap held is tested, so the smallest decides. With a total of 200.00, a discount of
    // 60.00 and the 50 and 25 caps, 50 allows 100.00 but 25 allows only 50.00, and the discount is
    // refused.
    for (const Teto& t : tetos) {
        if (!possui(t.operacao)) continue;
        algum = true;
        // desconto > total * p / 100, in whole hundredths of a cent
        if (desconto * int64_t{100} > total * t.percentual)
            return {u"O valor do desconto não deve exceder %1% do valor total!"_s.arg(t.percentual),
                    false};
    }
    if (!algum) return {u"Você não é autorizado a liberar descontos!"_s, false};
    return {};
}

QString RecusaAcrescimoAcordo(Currency acrescimos, Currency juros, bool possuiOperacao) {
    if (acrescimos < Currency() || (acrescimos > Currency() && !possuiOperacao))
        return u"Verifique o valor do acréscimo!"_s;
    // Both sides are compared as the message shows them: 10.004 against 10.00 is accepted.
    if (acrescimos.roundedToCents() > juros.roundedToCents())
        return u"Verifique o valor do acréscimo! O acréscimo (%1) não pode passar dos juros do acordo (%2)."_s
                .arg(acrescimos.roundedToCents().toPlainString(2).replace(QLatin1Char('.'),
                                                                          QLatin1Char(',')),
                     juros.roundedToCents().toPlainString(2).replace(QLatin1Char('.'),
                                                                     QLatin1Char(',')));
    return {};
}

} // namespace recebiveis
