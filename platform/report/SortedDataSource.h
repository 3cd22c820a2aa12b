#pragma once
// A dataset re-sorted in memory.
#include "DataSource.h"

namespace report {

// Another source's rows in the order of some of its fields ("nmLoja,
// nmGrupo, dsProduto": ascending, case-insensitive names), rows that compare
// equal kept in their order: a dataset re-sorted in memory, the database read
// once. The source must outlive it and keep its rows.
class SortedDataSource : public DataSource {
public:
    SortedDataSource(std::shared_ptr<const DataSource> source, const QString& fields);
    int rowCount() const override { return static_cast<int>(m_order.size()); }
    int columnCount() const override { return m_source->columnCount(); }
    QString columnName(int col) const override { return m_source->columnName(col); }
    Value value(int row, int col) const override {
        return m_source->value(m_order[static_cast<size_t>(row)], col);
    }

private:
    std::shared_ptr<const DataSource> m_source;
    std::vector<int> m_order;
};

} // namespace report
