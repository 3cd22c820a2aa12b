#include "Columns.h"

namespace report {

QStringList fieldsOf(const Columns& columns) {
    QStringList out;
    for (const Column& c : columns) out << c.field;
    return out;
}

QStringList headingsOf(const Columns& columns) {
    QStringList out;
    for (const Column& c : columns) out << c.heading;
    return out;
}

Value columnValue(const Column& column, const Value& value) {
    if (value.isNull()) return value;
    switch (column.kind) {
    case ColumnKind::Money: return Value(value.toMoney());
    case ColumnKind::Integer: return Value(value.toInt());
    case ColumnKind::Number: return Value(value.toDouble());
    case ColumnKind::Date: return Value(value.toDateTime().date());
    case ColumnKind::DateTime: return Value(value.toDateTime());
    case ColumnKind::Text: return Value(value.toText());
    }
    return value;
}

QString columnFormat(const Column& column) {
    switch (column.kind) {
    case ColumnKind::Money: return QStringLiteral("%2.2n");
    case ColumnKind::Number: return QStringLiteral("%g");
    case ColumnKind::Date: return QStringLiteral("dd/mm/yyyy");
    case ColumnKind::DateTime: return QStringLiteral("dd/mm/yyyy hh:nn");
    case ColumnKind::Integer:
    case ColumnKind::Text: break;
    }
    return {};
}

} // namespace report
