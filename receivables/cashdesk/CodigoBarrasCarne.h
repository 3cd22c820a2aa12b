#pragma once
// The booklet barcode: 17 digits printed as Interleaved 2 of 5 without check
// digit: the kind ("01" sale, "02" duplicata), the sale or duplicata code in 7
// digits and the instalment key in 8. The symbol carries a leading "0", so a
// scanner reads 18 digits.
#include <QString>

namespace recebiveis {

constexpr int DigitosCodigoCarne = 7;
constexpr int DigitosFaturaCarne = 8;

// The 17 digits of an instalment's page; empty when the code or the key has
// more digits than its field (such a page prints without barcode).
QString CodigoBarrasCarne(int tipo, qint64 codigo, qint64 idFatura);

struct LeituraCarne {
    bool valida = false;
    int tipo = 0;      // 1 sale, 2 duplicata
    qint64 codigo = 0; // cdVenda or cdDuplicata
    qint64 idFatura = 0;
    // The booklet code to load ("5000-1").
    QString cdCarne() const { return QStringLiteral("%1-%2").arg(codigo).arg(tipo); }
};

// Reads a scanned booklet barcode: 18 digits (the leading "0", the kind pair,
// the code, the key). Anything else is not valid.
LeituraCarne LeCodigoBarras(const QString& lido);

} // namespace recebiveis
