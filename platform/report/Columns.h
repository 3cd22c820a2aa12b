#pragma once
// The columns a report shows of one dataset, declared once: they name the
// dataset's fields, head the preview's CSV and workbook exports and the
// form's own workbook, and say how each value is written.
#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

enum class ColumnKind {
    Text,
    Integer,
    Money,  // two decimals, grouped
    Number, // a figure that is not money (shares, averages), as many decimals as it has
    Date,
    DateTime
};

struct Column {
    QString field;
    QString heading;
    ColumnKind kind = ColumnKind::Text;
};

using Columns = QList<Column>;

// The fields of the columns, in order (the columns of a TableDataSource).
QStringList fieldsOf(const Columns& columns);
QStringList headingsOf(const Columns& columns);

// A dataset's value as the column holds it (a money column turns a number
// into money, a date column a date-time into its day) and the display format
// that writes it.
Value columnValue(const Column& column, const Value& value);
QString columnFormat(const Column& column);

} // namespace report
