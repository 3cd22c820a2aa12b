#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

namespace db {

enum class ColumnKind { Unknown, Integer, Float, Numeric, Text, Date, DateTime, Time, Bool, Blob };

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Unknown;
};

// The rows a statement returned, held on the client in one flat array.
// Date and date-time cells stay as their ISO text until a caller asks for the
// date (see Field::Value), which keeps reading large results cheap.
struct ResultSet {
    std::vector<Column> columns;
    QVector<QVariant> cells;
    qint64 rowsAffected = 0;
    bool hasColumns() const { return !columns.empty(); }
    int columnCount() const { return static_cast<int>(columns.size()); }
    int rowCount() const { return columns.empty() ? 0 : static_cast<int>(cells.size() / static_cast<qsizetype>(columns.size())); }
    const QVariant& cell(int row, int col) const { return cells[static_cast<qsizetype>(row) * columnCount() + col]; }
    QVariant& cell(int row, int col) { return cells[static_cast<qsizetype>(row) * columnCount() + col]; }
};

// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" (also with 'T') to a date-time; invalid when it is not that.
QDateTime parseIsoDateTime(QStringView s);
// A date or date-time cell as the value callers expect (QDate / QDateTime).
QVariant typedValue(const QVariant& v, ColumnKind kind);

} // namespace db
