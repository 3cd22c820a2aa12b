#include "CarteiraInadimplencia.h"

// Outside any namespace, as the resource system requires: the layouts live in
// this library and must be linked in with it.
static void iniciaModelosRecebiveis() { Q_INIT_RESOURCE(RelatoriosRecebiveis); }

namespace inadimplencia {

void IniciaModelos() { iniciaModelosRecebiveis(); }

std::optional<double> Percentual(const std::optional<Currency>& parte,
                                 const std::optional<Currency>& total) {
    if (!parte || !total || total->raw() == 0) return std::nullopt;
    return static_cast<double>(parte->raw()) * 100.0 / static_cast<double>(total->raw());
}

std::optional<Currency> Valor(const QVariant& soma) {
    if (soma.isNull() || !soma.isValid()) return std::nullopt;
    return Currency::fromVariant(soma).roundedToCents();
}

report::Value ValorRelatorio(const std::optional<Currency>& v) {
    return v ? report::Value(*v) : report::Value();
}

report::Value ValorRelatorio(const std::optional<double>& v) {
    return v ? report::Value(*v) : report::Value();
}

} // namespace inadimplencia
