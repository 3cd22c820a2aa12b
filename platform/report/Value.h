#pragma once
// The values a report expression works with. Money stays fixed point
// (Currency) from the dataset to the printed total, so a column of cents sums
// exactly; only a division or a floating column turns a result into a double.
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <variant>

namespace report {

class Value {
public:
    enum class Type { Null, Bool, Int, Money, Float, Text, Date, DateTime, Time, Bytes };

    Value() = default;
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(static_cast<qint64>(i)) {}
    Value(long i) : m_v(static_cast<qint64>(i)) {}
    Value(long long i) : m_v(static_cast<qint64>(i)) {}
    Value(Currency c) : m_v(c) {}
    Value(double d) : m_v(d) {}
    Value(const QString& s) : m_v(s) {}
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    Value(const QDate& d) : m_v(d) {}
    Value(const QDateTime& dt) : m_v(dt) {}
    Value(const QTime& t) : m_v(t) {}
    Value(const QByteArray& b) : m_v(b) {}

    // A QVariant as the database layer hands it over (doubles stay doubles).
    static Value fromVariant(const QVariant& v);

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const {
        return type() == Type::Int || type() == Type::Money || type() == Type::Float ||
               type() == Type::Bool;
    }
    bool isText() const { return type() == Type::Text; }
    bool isDateLike() const {
        return type() == Type::Date || type() == Type::DateTime || type() == Type::Time;
    }

    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    Currency toMoney() const;
    QString toText() const; // the unformatted text (see defaultText for display)
    QDateTime toDateTime() const;
    QDate toDate() const { return toDateTime().date(); }
    const QByteArray* bytes() const { return std::get_if<QByteArray>(&m_v); }
    QVariant toVariant() const;

    // Comparison used by expressions, grouping and master-detail keys: numbers
    // by value across types, text case-sensitively, dates by instant; null is
    // equal only to null and sorts first.
    int compare(const Value& other) const;
    bool operator==(const Value& o) const { return compare(o) == 0; }
    bool operator!=(const Value& o) const { return compare(o) != 0; }

    // A key for hashing values that compare equal to each other.
    QString hashKey() const;

private:
    std::variant<std::monostate, bool, qint64, Currency, double, QString, QDate, QDateTime, QTime,
                 QByteArray>
            m_v;
};

// Numbers beyond what a value can hold are errors, never wrapped or
// printed as something else: a floating number turned into a whole one
// must fit 64 bits, and a computed floating number must be finite.
qint64 wholeNumber(double d);  // truncates; throws ReportError when out of range or not finite
double finiteNumber(double d); // throws ReportError when d is infinite or not a number

} // namespace report
