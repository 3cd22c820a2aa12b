#pragma once
// A unit value as documents give it: up to ten decimals (an NF-e's vUnCom
// and vUnTrib), kept exactly from the file to the database. Money (Currency)
// keeps four and rounds the fifth: a unit value read through it loses what
// the supplier billed (1.000 × 0,0123456789 is 12,35, not 12,30). Rounding
// happens once, where a line total is made (to the cent).
//
// The database keeps the value in a NUMERIC column; it reads back as a
// double on both engines, exact up to 15 significant digits (a unit value of
// up to 99.999 with all ten decimals).
#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <compare>

class ValorUnitario {
public:
    static constexpr int Decimais = 10;

    constexpr ValorUnitario() = default;
    static ValorUnitario fromCurrency(Currency c) {
        ValorUnitario v;
        v.m_raw = static_cast<__int128>(c.raw()) * (Escala / Currency::Scale);
        return v;
    }
    static ValorUnitario fromInt(int64_t n) {
        ValorUnitario v;
        v.m_raw = static_cast<__int128>(n) * Escala;
        return v;
    }

    // "33.3333333333", "-0.5", "10": a decimal point, no grouping, at most
    // `maxDecimais` decimals and eleven whole digits. Never rounds: anything
    // else gives false.
    static bool parse(const QString& texto, ValorUnitario& saida, int maxDecimais = Decimais) {
        QString t = texto.trimmed();
        bool negativo = false;
        if (t.startsWith(u'-')) {
            negativo = true;
            t = t.mid(1);
        } else if (t.startsWith(u'+'))
            t = t.mid(1);
        const qsizetype ponto = t.indexOf(u'.');
        const QString inteiro = ponto < 0 ? t : t.left(ponto);
        const QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
        if ((inteiro.isEmpty() && fracao.isEmpty()) || (ponto >= 0 && fracao.isEmpty()))
            return false;
        if (fracao.size() > std::min(maxDecimais, Decimais)) return false;
        qsizetype primeiro = 0;
        while (primeiro < inteiro.size() - 1 && inteiro.at(primeiro) == u'0') ++primeiro;
        if (inteiro.size() - primeiro > 11) return false;
        __int128 raw = 0;
        for (QChar c : inteiro + fracao.leftJustified(Decimais, u'0')) {
            if (c < u'0' || c > u'9') return false;
            raw = raw * 10 + (c.unicode() - u'0');
        }
        saida.m_raw = negativo ? -raw : raw;
        return true;
    }
    // What a NUMERIC column gives back: a double (both engines), a decimal
    // text or an integer; the double taken to ten decimals.
    static ValorUnitario fromVariant(const QVariant& v) {
        if (v.isNull()) return {};
        ValorUnitario r;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt: return fromInt(v.toLongLong());
        case QMetaType::QString:
            if (parse(v.toString(), r)) return r;
            return fromCurrency(Currency::fromVariant(v));
        default:
            if (parse(QString::number(v.toDouble(), 'f', Decimais), r)) return r;
            return fromCurrency(Currency::fromVariant(v));
        }
    }

    // The decimal text a NUMERIC parameter takes ("33.3333333333").
    QVariant toVariant() const { return QVariant(toPlainString(1)); }
    // "1234.5" with a point, no grouping, trailing zeros dropped down to
    // `minDecimais`.
    QString toPlainString(int minDecimais = 2) const { return texto(minDecimais, u'.', QChar()); }
    // "1.234,5678": as the shops read a number, trailing zeros dropped down to
    // `minDecimais` (two: "3,00", "0,3333", "33,3333333333").
    QString formatado(int minDecimais = 2) const { return texto(minDecimais, u',', u'.'); }

    // Quantity × this unit value to the cent, halves away from zero: the
    // total of a line as the note makes it.
    Currency totalLinha(Currency quantidade) const {
        return paraEscala(static_cast<__int128>(quantidade.raw()) * m_raw, 100,
                          Currency::Scale * Escala);
    }
    // To Currency's four decimals, halves away from zero.
    Currency paraCurrency() const { return paraEscala(m_raw, Currency::Scale, Escala); }
    double toDouble() const { return static_cast<double>(m_raw) / static_cast<double>(Escala); }
    // The decimals it carries (trailing zeros not counted).
    int decimais() const {
        __int128 r = m_raw < 0 ? -m_raw : m_raw;
        int d = Decimais;
        while (d > 0 && r % 10 == 0) {
            r /= 10;
            --d;
        }
        return d;
    }
    bool isZero() const { return m_raw == 0; }
    // A unit value less another (a unit's discount), exactly.
    ValorUnitario operator-(const ValorUnitario& o) const {
        ValorUnitario r;
        r.m_raw = m_raw - o.m_raw;
        return r;
    }
    constexpr auto operator<=>(const ValorUnitario&) const = default;

private:
    static constexpr __int128 Escala = 10'000'000'000;

    // `valor` (at scale `escala`) as Currency with `casas` units per whole
    // (100: to the cent; 10000: four decimals), halves away from zero.
    static Currency paraEscala(__int128 valor, int64_t casas, __int128 escala) {
        const __int128 divisor = escala / casas;
        __int128 q = valor / divisor;
        const __int128 resto = valor % divisor;
        if (2 * (resto < 0 ? -resto : resto) >= divisor) q += valor < 0 ? -1 : 1;
        const __int128 raw = q * (Currency::Scale / casas);
        if (raw > Currency::MaxRaw || raw < Currency::MinRaw)
            throw CurrencyError(QStringLiteral("Valor monetário fora do limite: %1")
                                        .arg(QString::number(static_cast<double>(valor) /
                                                                     static_cast<double>(escala),
                                                             'g', 17)));
        return Currency::fromRaw(static_cast<int64_t>(raw));
    }

    QString texto(int minDecimais, QChar decimal, QChar grupo) const {
        const bool negativo = m_raw < 0;
        const __int128 r = negativo ? -m_raw : m_raw;
        __int128 inteiro = r / Escala;
        QString digitos;
        do {
            digitos.prepend(QChar(u'0' + static_cast<int>(inteiro % 10)));
            inteiro /= 10;
        } while (inteiro > 0);
        if (!grupo.isNull())
            for (qsizetype i = digitos.size() - 3; i > 0; i -= 3) digitos.insert(i, grupo);
        QString fracao =
                QString::number(static_cast<qint64>(r % Escala)).rightJustified(Decimais, u'0');
        const int manter = std::max(std::clamp(minDecimais, 0, Decimais), decimais());
        fracao.truncate(manter);
        return (negativo ? QStringLiteral("-") : QString()) + digitos +
               (fracao.isEmpty() ? QString() : decimal + fracao);
    }

    __int128 m_raw = 0;
};

// A document's quantity as the shops read it, with the decimals it carries
// (up to Currency's four), trailing zeros dropped down to two: "3,00",
// "250.000,00", "0,3333". With ValorUnitario::formatado, what every printout
// of a note's lines shows.
inline QString quantidadeFormatada(Currency quantidade) {
    return ValorUnitario::fromCurrency(quantidade).formatado();
}
