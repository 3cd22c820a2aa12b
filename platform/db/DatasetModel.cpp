#include "DatasetModel.h"

#include <QLocale>

namespace db {

DatasetModel::DatasetModel(Query* q, QObject* parent) : QAbstractTableModel(parent) { setQuery(q); }

void DatasetModel::setQuery(Query* q) {
    if (m_q) disconnect(m_q, nullptr, this, nullptr);
    m_q = q;
    if (m_q) {
        connect(m_q, &Query::opened, this, &DatasetModel::reset);
        connect(m_q, &Query::closed, this, &DatasetModel::reset);
        connect(m_q, &Query::cellChanged, this, [this](int row, int col) {
            for (int vc = 0; vc < m_map.size(); ++vc)
                if (m_map[vc] == col) Q_EMIT dataChanged(index(row, vc), index(row, vc));
        });
        connect(m_q, &Query::rowsInserted, this, [this](int) { reset(); });
        connect(m_q, &Query::rowRemoved, this, [this](int) { reset(); });
        connect(m_q, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_map.clear();
            endResetModel();
        });
    }
    reset();
}

void DatasetModel::setColumns(const QList<GridColumn>& cols) {
    m_cols = cols;
    reset();
}
void DatasetModel::addColumn(const GridColumn& c) {
    m_cols << c;
    reset();
}
void DatasetModel::clearColumns() {
    m_cols.clear();
    reset();
}

void DatasetModel::reset() {
    beginResetModel();
    m_map.clear();
    if (m_q && m_q->Active()) {
        if (m_cols.isEmpty()) {
            for (int i = 0; i < m_q->FieldCount(); ++i) m_map << i;
        } else {
            for (const auto& c : m_cols)
                if (c.visible) m_map << m_q->fieldIndex(c.field);
        }
    } else if (!m_cols.isEmpty()) {
        for (const auto& c : m_cols)
            if (c.visible) m_map << -1;
    }
    endResetModel();
}

int DatasetModel::queryColumn(int viewColumn) const {
    return viewColumn >= 0 && viewColumn < m_map.size() ? m_map[viewColumn] : -1;
}

QString DatasetModel::fieldAt(int column) const {
    if (!m_cols.isEmpty()) {
        int v = 0;
        for (const auto& c : m_cols) {
            if (!c.visible) continue;
            if (v == column) return c.field;
            ++v;
        }
        return {};
    }
    return m_q ? m_q->FieldName(column) : QString();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_q || !m_q->Active()) return 0;
    return m_q->RecordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(m_map.size());
}

static const GridColumn* visibleColumn(const QList<GridColumn>& cols, int column) {
    int v = 0;
    for (const auto& c : cols) {
        if (!c.visible) continue;
        if (v == column) return &c;
        ++v;
    }
    return nullptr;
}

QString DatasetModel::format(const QVariant& v, ColumnFormat f) {
    if (v.isNull()) return {};
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    switch (f) {
    case ColumnFormat::Money: return br.toString(v.toDouble(), 'f', 2);
    case ColumnFormat::Float2: return br.toString(v.toDouble(), 'f', 2);
    case ColumnFormat::Integer: return QString::number(v.toLongLong());
    case ColumnFormat::Date: {
        const QVariant d = typedValue(v, ColumnKind::DateTime);
        return d.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
    case ColumnFormat::DateTime:
        return typedValue(v, ColumnKind::DateTime)
                .toDateTime()
                .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case ColumnFormat::Time: {
        const QVariant d = typedValue(v, ColumnKind::DateTime);
        return d.toDateTime().isValid() ? d.toDateTime().toString(QStringLiteral("HH:mm:ss"))
                                        : v.toTime().toString(QStringLiteral("HH:mm:ss"));
    }
    case ColumnFormat::YesNo: {
        bool b = v.typeId() == QMetaType::QString
                         ? (v.toString() == QLatin1String("1") ||
                            v.toString().toLower() == QLatin1String("true"))
                         : v.toLongLong() != 0;
        return b ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
    case ColumnFormat::Default: break;
    }
    return displayText(v);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_q) return {};
    const int qc = queryColumn(index.column());
    if (decorator) {
        QVariant d = decorator(index.row(), qc, role);
        if (d.isValid()) return d;
    }
    const GridColumn* def = visibleColumn(m_cols, index.column());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (qc < 0) return {};
        const QVariant& v = m_q->value(index.row(), qc);
        ColumnFormat f = def ? def->format : ColumnFormat::Default;
        if (f == ColumnFormat::Default) {
            switch (m_q->fieldKind(qc)) {
            case ColumnKind::Date: f = ColumnFormat::Date; break;
            case ColumnKind::Numeric: f = ColumnFormat::Float2; break;
            default: return displayText(v, m_q->fieldKind(qc));
            }
        }
        return format(v, f);
    }
    if (role == Qt::TextAlignmentRole) {
        if (def) return QVariant::fromValue(def->alignment);
        if (qc >= 0) {
            const ColumnKind k = m_q->fieldKind(qc);
            if (k == ColumnKind::Integer || k == ColumnKind::Float || k == ColumnKind::Numeric)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (role == Qt::UserRole && qc >= 0)
        return typedValue(m_q->value(index.row(), qc), m_q->fieldKind(qc));
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    if (const GridColumn* def = visibleColumn(m_cols, section))
        return def->title.isEmpty() ? def->field : def->title;
    return m_q ? m_q->FieldName(queryColumn(section)) : QVariant();
}

} // namespace db
