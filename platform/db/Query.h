#pragma once
#include "Connection.h"
#include "Currency.h"
#include "StringList.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

namespace db {

class Query;

// Display text of a value the way the Brazilian desktop shows it
// (dates "dd/MM/yyyy", decimal comma, no grouping).
QString displayText(const QVariant& v, ColumnKind kind = ColumnKind::Unknown);

// A field of the query's current row.
class Field {
public:
    Field(const Query* q, int col) : m_q(q), m_col(col) {}
    QString FieldName() const;
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const { return AsDateTime().date(); }
    bool AsBoolean() const;
    ColumnKind kind() const;
    int index() const { return m_col; }

private:
    const QVariant& stored(QVariant& scratch) const;
    const QVariant& current(QVariant& scratch) const;
    const Query* m_q;
    int m_col;
};

// The client-side dataset: SQL text and parameters; Open reads every row, and
// navigation moves over them without going back to the server.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection* c = nullptr, QObject* parent = nullptr);

    StringList SQL;
    Params Parameters;
    Param& ParamByName(const QString& name) { return Parameters.ParamByName(name); }

    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }

    void Open();
    void Close();
    bool Active() const { return m_active; }
    // Runs the text and returns the rows affected; leaves no result open.
    qint64 ExecSQL();
    // Re-runs the same text and keeps the position on the same row number when possible.
    void Refresh();

    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const { return m_rows; }
    int RecNo() const { return m_row + 1; } // 1-based
    void setRecNo(int recNo);
    int currentRow() const { return m_row; }
    bool Eof() const { return m_rows == 0 || m_eof; }
    bool Bof() const { return m_rows == 0 || m_bof; }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Locate(const QString& field, const QVariant& value, bool caseInsensitive = false,
                bool partialKey = false);

    Field FieldByName(const QString& name) const; // throws DbError when the field does not exist
    std::optional<Field> FindField(const QString& name) const;
    Field Fields(int i) const { return Field(this, i); }
    int FieldCount() const { return m_rs ? static_cast<int>(m_rs->columns.size()) : 0; }
    QString FieldName(int i) const;
    int fieldIndex(const QString& name) const; // -1 when missing
    ColumnKind fieldKind(int i) const;

    // The stored cell (dates as their ISO text; Field::Value gives QDate/QDateTime).
    const QVariant& value(int row, int col) const;
    // Client-side edit of a cell (check boxes in grids and the like).
    void setValue(int row, int col, const QVariant& v);
    // Adds a client-side row (used by forms that build a list before writing it).
    int appendRow(const QVector<QVariant>& values);
    void removeRow(int row);
    const ResultSet* result() const { return m_rs.get(); }

signals:
    void opened();
    void closed();
    void currentChanged(int row);
    void cellChanged(int row, int col);
    void rowsInserted(int row);
    void rowRemoved(int row);

private:
    friend class Field;
    Connection* requireConnection() const;
    Connection* m_conn = nullptr;
    std::unique_ptr<ResultSet> m_rs;
    // Rows of m_rs, kept beside it: forms ask for it on every step of a loop.
    int m_rows = 0;
    bool m_active = false;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace db
