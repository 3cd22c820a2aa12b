#pragma once
// Fixed-point money with four decimals, so sums of many amounts never drift
// the way doubles do. The range is that of the desktop's currency type,
// ±922.337.203.685.477,5807; a value or a result beyond it throws
// CurrencyError instead of wrapping round to a wrong amount.
#include "platform/db/Exception.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <limits>

class CurrencyError : public ivelo::Exception {
public:
    explicit CurrencyError(const QString& message, QString className = QStringLiteral("EOverflow"))
        : ivelo::Exception(message, std::move(className)) {}
};

class Currency {
public:
    static constexpr int64_t Scale = 10000;
    // The smallest raw value is left out, so every amount can be negated.
    static constexpr int64_t MaxRaw = std::numeric_limits<int64_t>::max();
    static constexpr int64_t MinRaw = -MaxRaw;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) {
        if (raw < MinRaw) outOfRange(QStringLiteral("-922337203685477.5808"));
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static Currency fromDouble(double v) { return fromRaw(rawFromDouble(v * Scale, v)); }
    static constexpr Currency fromInt(int64_t v) {
        int64_t raw = 0;
        if (__builtin_mul_overflow(v, Scale, &raw)) outOfRange(QString::number(v));
        return fromRaw(raw);
    }
    // Parses "1234.56", "-0.5" (point decimal, no grouping). Returns false on
    // junk; throws CurrencyError for a number beyond the range.
    static bool parse(const QString& text, Currency& out) {
        QString t = text.trimmed();
        if (t.isEmpty()) return false;
        bool neg = false;
        if (t.startsWith(QLatin1Char('-'))) {
            neg = true;
            t = t.mid(1);
        } else if (t.startsWith(QLatin1Char('+')))
            t = t.mid(1);
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        QString ip = dot < 0 ? t : t.left(dot);
        QString fp = dot < 0 ? QString() : t.mid(dot + 1);
        if (ip.isEmpty() && fp.isEmpty()) return false;
        for (QChar ch : ip + fp)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
        while (ip.size() > 1 && ip.startsWith(QLatin1Char('0'))) ip.remove(0, 1);
        bool ok = true;
        const int64_t whole = ip.isEmpty() ? 0 : ip.toLongLong(&ok);
        // Round half away from zero on the fifth decimal.
        QString f4 = (fp + QStringLiteral("00000")).left(5);
        int64_t frac = f4.left(4).toLongLong();
        if (f4.at(4).digitValue() >= 5) frac += 1;
        int64_t raw = 0;
        if (!ok || __builtin_mul_overflow(whole, Scale, &raw) ||
            __builtin_add_overflow(raw, frac, &raw))
            outOfRange(text.trimmed());
        out = fromRaw(neg ? -raw : raw);
        return true;
    }
    static Currency fromVariant(const QVariant& v) {
        if (v.isNull()) return {};
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt: return fromInt(v.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u > static_cast<qulonglong>(MaxRaw / Scale)) outOfRange(QString::number(u));
            return fromInt(static_cast<int64_t>(u));
        }
        case QMetaType::QString: {
            Currency c;
            if (parse(v.toString(), c)) return c;
            return {};
        }
        default: return fromDouble(v.toDouble());
        }
    }
    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Rounded to cents, half away from zero.
    Currency roundedToCents() const {
        int64_t q = m_raw / 100;
        const int64_t rem = m_raw % 100;
        if (rem >= 50)
            ++q;
        else if (rem <= -50)
            --q;
        return fromRaw(q * 100);
    }
    // "1234.56": plain decimal text with the given number of decimals (<= 4).
    QString toPlainString(int decimals = 2) const {
        int64_t div = 1;
        for (int i = decimals; i < 4; ++i) div *= 10;
        int64_t r = m_raw;
        bool neg = r < 0;
        if (neg) r = -r;
        int64_t q = r / div;
        if (div > 1 && (r % div) * 2 >= div) ++q;
        int64_t pow = 1;
        for (int i = 0; i < decimals; ++i) pow *= 10;
        QString s = QString::number(q / pow);
        if (decimals > 0)
            s += QLatin1Char('.') +
                 QString::number(q % pow).rightJustified(decimals, QLatin1Char('0'));
        return (neg && q != 0 ? QStringLiteral("-") : QString()) + s;
    }
    QVariant toVariant() const { return QVariant(toPlainString(4)); }

    constexpr Currency operator+(Currency o) const {
        int64_t r = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r))
            outOfRange(toPlainString(4) + QStringLiteral(" + ") + o.toPlainString(4));
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const {
        int64_t r = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
            outOfRange(toPlainString(4) + QStringLiteral(" - ") + o.toPlainString(4));
        return fromRaw(r);
    }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    Currency operator*(int64_t n) const {
        int64_t r = 0;
        if (__builtin_mul_overflow(m_raw, n, &r))
            outOfRange(toPlainString(4) + QStringLiteral(" * ") + QString::number(n));
        return fromRaw(r);
    }
    // Multiplies by a rate (percentages, quantities with decimals), rounding to 4 decimals.
    Currency operator*(double f) const {
        return fromRaw(rawFromDouble(static_cast<double>(m_raw) * f, toDouble() * f));
    }
    Currency operator/(int64_t n) const {
        if (n == 0)
            throw CurrencyError(QStringLiteral("Divisão por zero"), QStringLiteral("EZeroDivide"));
        return fromRaw(m_raw / n);
    }
    // This amount x num / den, rounded once, half away from zero, to
    // `decimals` places (2: the cent; at most 4). Percentages, rates and
    // proportions of money go through here (and the database's
    // ivelo_mul_div), so a figure never passes through a second rounding and
    // both engines agree to the cent.
    Currency mulDiv(int64_t num, int64_t den, int decimals = 2) const {
        if (den == 0)
            throw CurrencyError(QStringLiteral("Divisão por zero"), QStringLiteral("EZeroDivide"));
        if (decimals < 0 || decimals > 4) decimals = 4;
        int64_t unidade = 1;
        for (int i = decimals; i < 4; ++i) unidade *= 10;
        __int128 p = static_cast<__int128>(m_raw) * num;
        __int128 d = static_cast<__int128>(den) * unidade;
        if (d < 0) {
            d = -d;
            p = -p;
        }
        __int128 q = p / d;
        const __int128 r = p % d;
        if (2 * (r < 0 ? -r : r) >= d) q += p < 0 ? -1 : 1;
        const __int128 raw = q * unidade;
        if (raw > MaxRaw || raw < MinRaw)
            outOfRange(toPlainString(4) + QStringLiteral(" * %1 / %2").arg(num).arg(den));
        return fromRaw(static_cast<int64_t>(raw));
    }
    // `rate` percent of this amount (rate with up to four decimals), rounded
    // once to `decimals` places, half away from zero.
    Currency percent(Currency rate, int decimals = 2) const {
        return mulDiv(rate.raw(), 100 * Scale, decimals);
    }
    Currency percent(double rate, int decimals = 2) const {
        return percent(fromDouble(rate), decimals);
    }
    // This amount to the cent split into `n` parts of whole cents whose sum is
    // exactly that amount: each part is the amount / n cut to the cent and the
    // first takes the remainder (100,00 / 3 = 33,34 + 33,33 + 33,33). Empty
    // when n < 1.
    QList<Currency> split(int n) const {
        QList<Currency> out;
        if (n < 1) return out;
        const int64_t centavos = roundedToCents().raw() / 100;
        const int64_t base = centavos / n; // toward zero, so the remainder keeps the amount's sign
        const int64_t resto = centavos - base * n;
        out.reserve(n);
        for (int i = 0; i < n; ++i) out << fromRaw((base + (i == 0 ? resto : 0)) * 100);
        return out;
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    [[noreturn]] static void outOfRange(const QString& what) {
        throw CurrencyError(QStringLiteral("Valor monetário fora do limite: %1").arg(what));
    }
    // `scaled` rounded to a raw value; `shown` names the amount in the message.
    static int64_t rawFromDouble(double scaled, double shown) {
        // 2^63: the first double beyond the raw range.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(scaled) || scaled >= limit || scaled <= -limit)
            outOfRange(QString::number(shown, 'g', 17));
        return static_cast<int64_t>(std::llround(scaled));
    }

    int64_t m_raw = 0;
};
