#pragma once
// The rows a report reads. The engine asks for values by row and column
// index, so any table can feed it: a database query, a JSON file, a list
// built in memory.
#include "Value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace db {
class Query;
}

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual Value value(int row, int col) const = 0;
    // Case-insensitive (PostgreSQL folds unquoted aliases); -1 when missing.
    int columnIndex(const QString& name) const;
};

// A database query's rows as the query holds them when the report is
// prepared; numeric columns become fixed-point money values.
class QueryDataSource : public DataSource {
public:
    explicit QueryDataSource(const db::Query& query) : m_q(query) {}
    int rowCount() const override;
    int columnCount() const override;
    QString columnName(int col) const override;
    Value value(int row, int col) const override;

private:
    const db::Query& m_q;
};

// Rows held in memory.
class TableDataSource : public DataSource {
public:
    TableDataSource() = default;
    explicit TableDataSource(QStringList columns) : m_columns(std::move(columns)) {}
    void setColumns(QStringList columns) { m_columns = std::move(columns); }
    void appendRow(std::vector<Value> row);
    void reserve(int rows) { m_rows.reserve(static_cast<size_t>(rows)); }
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    QString columnName(int col) const override { return m_columns.value(col); }
    Value value(int row, int col) const override;

private:
    QStringList m_columns;
    std::vector<std::vector<Value>> m_rows;
};

// A JSON array of objects as a table. Column order follows the first
// appearance of each key. `types` may name a column's kind: "money", "int",
// "float", "text", "date", "datetime", "bool"; without it integral numbers are
// integers, other numbers floating, and texts stay texts.
std::shared_ptr<TableDataSource> tableFromJson(const QJsonArray& rows,
                                               const QJsonObject& types = {});

// A data file for the command line and tests:
//   { "variables": { "PERIODO": "01/03/2024 a 31/03/2024", ... },
//     "datasets": { "Relatorio": [ {...}, ... ],
//                   "Resumo": { "types": { "vlTotal": "money" }, "rows": [ ... ] } } }
// A file that is a bare array is one dataset named "Relatorio".
struct JsonData {
    std::map<QString, std::shared_ptr<TableDataSource>> datasets;
    std::vector<std::pair<QString, Value>> variables;
};
JsonData parseJsonData(const QByteArray& json); // throws ReportError
JsonData loadJsonData(const QString& path);     // throws ReportError

} // namespace report
