#include "DescontoAcordo.h"

namespace recebiveis {

RecusaDesconto VerificaDescontoAcordo(Currency desconto, Currency total, const std::function<bool(int)>& possui) {
    if (desconto < Currency()) return {QStringLiteral("Verifique o valor correto do desconto!"), true};
    if (desconto == Currency()) return {};
    if (possui(OpDescontoAcordoTotal)) {
        if (desconto > total) return {QStringLiteral("Verifique o valor correto do desconto!"), true};
        return {};
    }
    struct Teto {
        int operacao;
        int64_t percentual;
    };
    static constexpr Teto tetos[] = {{OpDescontoAcordo75, 75}, {OpDescontoAcordo50, 50}, {OpDescontoAcordo25, 25}, {OpDescontoAcordo15, 15}};
    bool algum = false;
    for (const Teto& t : tetos) {
        if (!possui(t.operacao)) continue;
        algum = true;
        // desconto > total * p / 100, in whole hundredths of a cent
        if (desconto * int64_t{100} > total * t.percentual)
            return {QStringLiteral("O valor do desconto não deve exceder %1% do valor total!").arg(t.percentual), false};
    }
    if (!algum) return {QStringLiteral("Você não é autorizado a liberar descontos!"), false};
    return {};
}

QString RecusaAcrescimoAcordo(Currency acrescimos, Currency juros, bool possuiOperacao) {
    if (acrescimos < Currency() || (acrescimos > Currency() && !possuiOperacao)) return QStringLiteral("Verifique o valor do acréscimo!");
    if (acrescimos.roundedToCents() > juros.roundedToCents())
        return QStringLiteral("Verifique o valor do acréscimo! O acréscimo (%1) não pode passar dos juros do acordo (%2).")
            .arg(acrescimos.roundedToCents().toPlainString(2).replace(QLatin1Char('.'), QLatin1Char(',')),
                 juros.roundedToCents().toPlainString(2).replace(QLatin1Char('.'), QLatin1Char(',')));
    return {};
}

} // namespace recebiveis
