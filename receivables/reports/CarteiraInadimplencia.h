#pragma once
// What the delinquency reports share: their built-in layouts; for the
// collection and management reports a store's (or city's) amounts as exact
// money, the delay rate, and the ordering by it.
#include "platform/db/Currency.h"
#include "platform/report/DataSource.h"

#include <QList>
#include <optional>
#include <vector>

namespace inadimplencia {

// Makes the layouts built into this library available (":/reports/").
void IniciaModelos();

// parte / total × 100; nothing when the total is missing or zero.
std::optional<double> Percentual(const std::optional<Currency>& parte,
                                 const std::optional<Currency>& total);

// An amount read from a sum: nothing when nothing was summed; to the cent.
std::optional<Currency> Valor(const QVariant& soma);

report::Value ValorRelatorio(const std::optional<Currency>& v);
report::Value ValorRelatorio(const std::optional<double>& v);

// Orders by rate ascending or descending; a missing rate counts as the
// smallest. Equal rates keep the order they came in.
template <class Linha, class Taxa>
void OrdenaPorTaxa(std::vector<Linha>& linhas, bool crescente, Taxa taxa) {
    std::stable_sort(linhas.begin(), linhas.end(), [&](const Linha& a, const Linha& b) {
        const std::optional<double> x = taxa(a), y = taxa(b);
        if (crescente) return (!x && y) || (x && y && *x < *y);
        return (x && !y) || (x && y && *x > *y);
    });
}

} // namespace inadimplencia
