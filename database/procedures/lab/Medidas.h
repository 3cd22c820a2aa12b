#pragma once
// The frame and fitting measures of an OS are kept as text with two decimals
// and a decimal comma ("12,50"), whatever the workstation's locale: they are
// read and written here only, never through the locale.
#include <QString>
#include <optional>

namespace lab {

// Hundredths of a typed measure: an optional sign, digits, and at most two
// decimals after a comma or a point ("12", "12,5", "-0.25"). Anything else
// (letters, thousands separators, a third decimal) is not a measure.
inline std::optional<qint64> LeMedida(const QString& typed) {
    const QString t = typed.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negativo = t[i++] == QLatin1Char('-');
    qint64 inteiro = 0;
    int digitos = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digitos) {
        if (digitos >= 12) return std::nullopt;
        inteiro = inteiro * 10 + (t[i].unicode() - '0');
    }
    qint64 centesimos = 0;
    int decimais = 0;
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++decimais) {
            if (decimais >= 2) return std::nullopt;
            centesimos = centesimos * 10 + (t[i].unicode() - '0');
        }
        if (decimais == 1) centesimos *= 10;
    }
    if (i != t.size() || digitos + decimais == 0) return std::nullopt;
    const qint64 v = inteiro * 100 + centesimos;
    return negativo ? -v : v;
}

// The stored text of a measure in hundredths: "12,50", "-0,25".
inline QString TextoMedida(qint64 centesimos) {
    const qint64 a = centesimos < 0 ? -centesimos : centesimos;
    return QStringLiteral("%1%2,%3")
            .arg(centesimos < 0 ? QStringLiteral("-") : QString())
            .arg(a / 100)
            .arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace lab
