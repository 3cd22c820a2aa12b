/*
 * Sorts row numbers instead of copying rows: m_order maps each sorted position to a source row,
 * and value() reads through it.
 */
#include "SortedDataSource.h"
#include "Error.h"

#include <algorithm>

namespace report {

// Source values C, A, B give m_order 1, 2, 0. Later fields decide only ties in earlier ones, and
// an empty field list keeps the source order.
SortedDataSource::SortedDataSource(std::shared_ptr<const DataSource> source, const QString& fields)
    : m_source(std::move(source)) {
    std::vector<int> columns;
    for (const QString& f : fields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int c = m_source->columnIndex(f.trimmed());
        if (c < 0)
            throw ReportError(QStringLiteral("unknown field \"%1\" to sort by").arg(f.trimmed()));
        columns.push_back(c);
    }
    m_order.resize(static_cast<size_t>(m_source->rowCount()));
    for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int>(i);
    std::stable_sort(m_order.begin(), m_order.end(), [this, &columns](int a, int b) {
        for (int c : columns) {
            const int r = m_source->value(a, c).compare(m_source->value(b, c));
            if (r != 0) return r < 0;
        }
        return false;
    });
}

} // namespace report
