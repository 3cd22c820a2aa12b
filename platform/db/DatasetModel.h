#pragma once
#include "Query.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

enum class ColumnFormat { Default, Money, Date, DateTime, Time, YesNo, Integer, Float2 };

struct GridColumn {
    QString field;
    QString title;
    int width = -1;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    ColumnFormat format = ColumnFormat::Default;
    bool visible = true;
};

// Shows a Query in a QTableView (the TDBGrid stand-in). Without column
// definitions every field is a column; with them, only the defined fields in
// their order.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Query* q = nullptr, QObject* parent = nullptr);
    void setQuery(Query* q);
    Query* query() const { return m_q; }

    void setColumns(const QList<GridColumn>& cols);
    void addColumn(const GridColumn& c);
    void clearColumns();
    const QList<GridColumn>& columns() const { return m_cols; }
    // Field shown in a view column (by definition or the query's order).
    QString fieldAt(int column) const;
    // Optional per-cell colours (rows painted by the forms' rules).
    std::function<QVariant(int row, int col, int role)> decorator;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    static QString format(const QVariant& v, ColumnFormat f);

private:
    int queryColumn(int viewColumn) const;
    void reset();
    QPointer<Query> m_q;
    QList<GridColumn> m_cols;
    QVector<int> m_map; // view column -> query column
};

} // namespace db
