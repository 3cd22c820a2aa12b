#include "Value.h"
#include "Error.h"

#include <cmath>

namespace report {

namespace {

// Drops trailing zeros and then a bare point: "12.5000" gives "12.5" and "3.0000" gives "3".
// Without the first test a whole number would lose its own zeros, "100" becoming "1".
QString trimFraction(QString s) {
    if (!s.contains(QLatin1Char('.'))) return s;
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

QString commaDecimal(QString s) {
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Tries the full date-and-time forms first and a date alone last, since that last step reads just
// the first ten characters and ignores what follows them. The result is invalid when no form
// matches, and compare relies on that to tell a date from other text.
QDateTime parseDateTimeText(const QString& text) {
    const QString s = text.trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) d = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

qint64 wholeNumber(double d) {
    // 2^63: the first double beyond a 64-bit integer.
    constexpr double limit = 9223372036854775808.0;
    // The range is tested before the cast because casting a double that does not fit is undefined
    // in C++. The lower bound is itself allowed: -2^63 is a valid 64-bit integer, while 2^63 is
    // not.
    const double t = std::trunc(d);
    if (!std::isfinite(t) || t >= limit || t < -limit)
        throw ReportError(
                QStringLiteral("number out of range: %1").arg(QString::number(d, 'g', 17)));
    return static_cast<qint64>(t);
}

double finiteNumber(double d) {
    if (!std::isfinite(d))
        throw ReportError(
                QStringLiteral("number out of range: %1").arg(QString::number(d, 'g', 17)));
    return d;
}

Value Value::fromVariant(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return Value(static_cast<qint64>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    case QMetaType::QTime: return Value(v.toTime());
    case QMetaType::QByteArray: return Value(v.toByteArray());
    // A type without a case of its own is kept as its text.
    default: return Value(v.toString());
    }
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Null: return false;
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Int: return std::get<qint64>(m_v) != 0;
    case Type::Money: return std::get<Currency>(m_v).raw() != 0;
    case Type::Float: return std::get<double>(m_v) != 0.0;
    // Text is true only when it is one of these words, whatever its case or outer blanks; "2" is
    // false although the number 2 is true.
    case Type::Text: {
        const QString s = std::get<QString>(m_v).trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") ||
               s == QLatin1String("s") || s == QLatin1String("sim");
    }
    default: return true;
    }
}

qint64 Value::toInt() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Int: return std::get<qint64>(m_v);
    case Type::Money: return std::get<Currency>(m_v).raw() / Currency::Scale;
    case Type::Float: return wholeNumber(std::get<double>(m_v));
    case Type::Text: return wholeNumber(toDouble());
    default: return 0;
    }
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Int: return static_cast<double>(std::get<qint64>(m_v));
    case Type::Money: return std::get<Currency>(m_v).toDouble();
    case Type::Float: return std::get<double>(m_v);
    // The point is tried as the decimal mark first, so "1.234" is read as 1.234. Only when that
    // fails are points taken as thousands separators: "1.234,56" becomes "1234.56". Text that
    // fails both ways counts as 0 and raises no error.
    case Type::Text: {
        QString t = std::get<QString>(m_v).trimmed();
        bool ok = false;
        double d = t.toDouble(&ok);
        if (!ok) {
            // Brazilian text: "1.234,56".
            t.remove(QLatin1Char('.'));
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            d = t.toDouble(&ok);
        }
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

Currency Value::toMoney() const {
    switch (type()) {
    case Type::Bool: return Currency::fromInt(std::get<bool>(m_v) ? 1 : 0);
    case Type::Int: return Currency::fromInt(std::get<qint64>(m_v));
    case Type::Money: return std::get<Currency>(m_v);
    case Type::Float: return Currency::fromDouble(std::get<double>(m_v));
    case Type::Text: return Currency::fromDouble(toDouble());
    default: return {};
    }
}

QString Value::toText() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Bool: return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int: return QString::number(std::get<qint64>(m_v));
    // Works on the fixed-point digits without passing through a double; an amount of 12.5 goes
    // from "12.5000" to "12.5" to "12,5".
    case Type::Money: return commaDecimal(trimFraction(std::get<Currency>(m_v).toPlainString(4)));
    case Type::Float: {
        const double d = std::get<double>(m_v);
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as "0,3".
        return commaDecimal(QString::number(d, 'g', 15));
    }
    case Type::Text: return std::get<QString>(m_v);
    case Type::Date: return std::get<QDate>(m_v).toString(QStringLiteral("dd/MM/yyyy"));
    case Type::DateTime: {
        const QDateTime dt = std::get<QDateTime>(m_v);
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case Type::Time: return std::get<QTime>(m_v).toString(QStringLiteral("HH:mm:ss"));
    case Type::Bytes: return {};
    }
    return {};
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::Date: return QDateTime(std::get<QDate>(m_v), QTime(0, 0));
    case Type::DateTime: return std::get<QDateTime>(m_v);
    // A time alone is placed on day 0, the same day that a number below 1 falls on.
    case Type::Time: return QDateTime(QDate(1899, 12, 30), std::get<QTime>(m_v));
    case Type::Text: return parseDateTimeText(std::get<QString>(m_v));
    case Type::Int:
    case Type::Float:
    case Type::Money: {
        // Day numbers as the desktop counts them (day 0 = 30/12/1899).
        const double days = toDouble();
        // floor, not truncation, keeps the part of the day positive before day 0 too: -0.25 is day
        // -1 (29/12/1899) plus 0.75 of a day, 18:00. wholeNumber throws when the day number is
        // infinite or too large.
        const qint64 whole = wholeNumber(std::floor(days));
        const QDate d = QDate(1899, 12, 30).addDays(whole);
        const int ms =
                static_cast<int>(std::llround((days - static_cast<double>(whole)) * 86400000.0));
        // The milliseconds are added to midnight, not turned into a QTime, because rounding can
        // give a full 86400000, which must carry into the next day.
        return QDateTime(d, QTime(0, 0)).addMSecs(ms);
    }
    default: return {};
    }
}

QVariant Value::toVariant() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Int: return static_cast<qlonglong>(std::get<qint64>(m_v));
    case Type::Money: return std::get<Currency>(m_v).toDouble();
    case Type::Float: return std::get<double>(m_v);
    case Type::Text: return std::get<QString>(m_v);
    case Type::Date: return std::get<QDate>(m_v);
    case Type::DateTime: return std::get<QDateTime>(m_v);
    case Type::Time: return std::get<QTime>(m_v);
    case Type::Bytes: return std::get<QByteArray>(m_v);
    }
    return {};
}

int Value::compare(const Value& o) const {
    const Type a = type(), b = o.type();
    if (a == Type::Null || b == Type::Null)
        return (a == Type::Null ? 0 : 1) - (b == Type::Null ? 0 : 1);
    if (isNumeric() && o.isNumeric()) {
        // A double on either side makes both compare as doubles; two whole numbers, or money with
        // a whole number, stay in integers and keep every digit.
        if (a == Type::Float || b == Type::Float) {
            const double x = toDouble(), y = o.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (a == Type::Money || b == Type::Money) {
            // A whole number too large to be money lies beyond every amount.
            auto beyond = [](const Value& v) {
                if (v.type() == Type::Money) return 0;
                const qint64 i = v.toInt(), most = Currency::MaxRaw / Currency::Scale;
                return i > most ? 1 : (i < -most ? -1 : 0);
            };
            // Money is on side 0, and at least one operand here is money. Equal sides therefore
            // mean that both are 0, so toMoney below receives only whole numbers that fit.
            const int sideA = beyond(*this), sideB = beyond(o);
            if (sideA != sideB) return sideA < sideB ? -1 : 1;
            const int64_t x = toMoney().raw(), y = o.toMoney().raw();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const qint64 x = toInt(), y = o.toInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateLike() && o.isDateLike()) {
        if (a == Type::Time && b == Type::Time) {
            const QTime x = std::get<QTime>(m_v), y = std::get<QTime>(o.m_v);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const QDateTime x = toDateTime(), y = o.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A date against text compares by instant only if the text can be read as a date; otherwise it
    // goes on to the text comparison at the end.
    if (isDateLike() != o.isDateLike() && (isText() || o.isText())) {
        const QDateTime x = toDateTime(), y = o.toDateTime();
        if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumeric() != o.isNumeric() && (isText() || o.isText())) {
        // Numbers typed as text (a key read from a text column) compare as numbers.
        bool okA = true, okB = true;
        // The numeric side keeps its flag true, so only the text is tested, and only with a point
        // as decimal mark. "12,5" fails here, yet still equals the number 12.5 below, whose text
        // is also "12,5".
        if (isText()) std::get<QString>(m_v).trimmed().toDouble(&okA);
        if (o.isText()) std::get<QString>(o.m_v).trimmed().toDouble(&okB);
        if (okA && okB) {
            const double x = toDouble(), y = o.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    const int c = toText().compare(o.toText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The prefix keeps kinds apart, while equal values of different types share a key: the whole
// number 3, money of 3 and the text "3" all give "n:3", and a date gives the key of its midnight.
// Equal keys do not prove equal values: the texts "07" and "7" both give "n:7", but compare tells
// them apart. Seventeen digits are enough to give different doubles different keys.
QString Value::hashKey() const {
    switch (type()) {
    case Type::Null: return QStringLiteral("0");
    case Type::Bool:
    case Type::Int:
    case Type::Money:
    case Type::Float: return QStringLiteral("n:") + QString::number(toDouble(), 'g', 17);
    case Type::Text: {
        const QString& s = std::get<QString>(m_v);
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        if (ok) return QStringLiteral("n:") + QString::number(d, 'g', 17);
        return QStringLiteral("s:") + s;
    }
    case Type::Date:
    case Type::DateTime: return QStringLiteral("d:") + toDateTime().toString(Qt::ISODateWithMs);
    case Type::Time: return QStringLiteral("t:") + std::get<QTime>(m_v).toString(Qt::ISODateWithMs);
    case Type::Bytes:
        return QStringLiteral("b:") + QString::fromLatin1(std::get<QByteArray>(m_v).toHex());
    }
    return {};
}

} // namespace report
