#include "MarkUp.h"

namespace markup {

Currency Divisor(const Currency& custoUnitario, qint64 quantidade) {
    const Currency custo = custoUnitario * static_cast<int64_t>(quantidade);
    return custo.raw() == 0 ? Currency::fromInt(1) : custo;
}

namespace {
// valor / divisor in hundredths: the quotient and the remainder, exact.
struct Centesimos {
    qint64 quociente, resto, divisor;
};
Centesimos centesimos(const Currency& valor, const Currency& divisor) {
    // Both hold ten-thousandths: valor*100/divisor is the ratio in hundredths.
    const qint64 n = valor.raw() * 100;
    const qint64 d = divisor.raw();
    return {n / d, n % d, d};
}
Currency deCentesimos(qint64 c) { return Currency::fromRaw(c * 100); }
} // namespace

Currency Cortado(const Currency& valor, const Currency& divisor) {
    return deCentesimos(centesimos(valor, divisor).quociente);
}

Currency Arredondado(const Currency& valor, const Currency& divisor) {
    const Centesimos c = centesimos(valor, divisor);
    qint64 q = c.quociente;
    const qint64 resto = c.resto < 0 ? -c.resto : c.resto;
    const qint64 d = c.divisor < 0 ? -c.divisor : c.divisor;
    if (resto * 2 >= d) q += ((valor.raw() < 0) != (c.divisor < 0)) ? -1 : 1;
    return deCentesimos(q);
}

} // namespace markup
