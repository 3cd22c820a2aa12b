#pragma once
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

// The rows a statement returned, held on the client.
struct ResultSet {
    std::vector<Column> columns;
    std::vector<QVector<QVariant>> rows;
    qint64 rowsAffected = 0;
    bool hasColumns() const { return !columns.empty(); }
};

} // namespace db
