#pragma once
// Fixed-point money with four decimals, so sums of many amounts never drift
// the way doubles do.
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>

class Currency {
public:
    static constexpr int64_t Scale = 10000;
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static Currency fromDouble(double v) { return fromRaw(static_cast<int64_t>(std::llround(v * Scale))); }
    static constexpr Currency fromInt(int64_t v) { return fromRaw(v * Scale); }
    // Parses "1234.56", "-0.5" (point decimal, no grouping). Returns false on junk.
    static bool parse(const QString& text, Currency& out) {
        QString t = text.trimmed();
        if (t.isEmpty()) return false;
        bool neg = false;
        if (t.startsWith(QLatin1Char('-'))) { neg = true; t = t.mid(1); }
        else if (t.startsWith(QLatin1Char('+'))) t = t.mid(1);
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        QString ip = dot < 0 ? t : t.left(dot);
        QString fp = dot < 0 ? QString() : t.mid(dot + 1);
        if (ip.isEmpty() && fp.isEmpty()) return false;
        for (QChar ch : ip + fp) if (!ch.isDigit()) return false;
        int64_t whole = ip.isEmpty() ? 0 : ip.toLongLong();
        // Round half away from zero on the fifth decimal.
        QString f4 = (fp + QStringLiteral("00000")).left(5);
        int64_t frac = f4.left(4).toLongLong();
        if (f4.at(4).digitValue() >= 5) frac += 1;
        int64_t raw = whole * Scale + frac;
        out = fromRaw(neg ? -raw : raw);
        return true;
    }
    static Currency fromVariant(const QVariant& v) {
        if (v.isNull()) return {};
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            return fromInt(v.toLongLong());
        case QMetaType::QString: { Currency c; if (parse(v.toString(), c)) return c; return {}; }
        default: return fromDouble(v.toDouble());
        }
    }
    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Rounded to cents, half away from zero.
    Currency roundedToCents() const {
        int64_t r = m_raw;
        int64_t q = (r >= 0 ? r + 50 : r - 50) / 100;
        return fromRaw(q * 100);
    }
    // "1234.56": plain decimal text with the given number of decimals (<= 4).
    QString toPlainString(int decimals = 2) const {
        int64_t div = 1; for (int i = decimals; i < 4; ++i) div *= 10;
        int64_t r = m_raw;
        bool neg = r < 0; if (neg) r = -r;
        int64_t q = (r + div / 2) / div;
        int64_t pow = 1; for (int i = 0; i < decimals; ++i) pow *= 10;
        QString s = QString::number(q / pow);
        if (decimals > 0) s += QLatin1Char('.') + QString::number(q % pow).rightJustified(decimals, QLatin1Char('0'));
        return (neg && q != 0 ? QStringLiteral("-") : QString()) + s;
    }
    QVariant toVariant() const { return QVariant(toPlainString(4)); }

    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    Currency operator*(int64_t n) const { return fromRaw(m_raw * n); }
    // Multiplies by a rate (percentages, quantities with decimals), rounding to 4 decimals.
    Currency operator*(double f) const { return fromRaw(static_cast<int64_t>(std::llround(static_cast<double>(m_raw) * f))); }
    Currency operator/(int64_t n) const { return fromRaw(m_raw / n); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};
