#include "Query.h"

namespace db {

QString displayText(const QVariant& v, ColumnKind kind) {
    if (v.isNull()) return {};
    if ((kind == ColumnKind::Date || kind == ColumnKind::DateTime) && v.typeId() == QMetaType::QString) {
        // "yyyy-MM-dd HH:mm:ss" shown as "dd/MM/yyyy HH:mm:ss" without building a date.
        const QString s = v.toString();
        if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
            QString out = s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4);
            if (kind == ColumnKind::DateTime && s.size() >= 19 && QStringView(s).mid(11, 8) != QLatin1String("00:00:00"))
                out += QLatin1Char(' ') + s.mid(11, 8);
            else if (kind == ColumnKind::DateTime && s.size() >= 16 && s.size() < 19)
                out += QLatin1Char(' ') + s.mid(11, 5) + QStringLiteral(":00");
            return out;
        }
    }
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// ------------------------------------------------------------------ Field

QString Field::FieldName() const { return m_q->FieldName(m_col); }

QVariant Field::Value() const {
    if (m_q->Eof() && m_q->Bof()) return {};
    const int row = m_q->currentRow();
    if (row < 0 || row >= m_q->RecordCount()) return {};
    return typedValue(m_q->value(row, m_col), m_q->fieldKind(m_col));
}

QString Field::AsString() const {
    const int row = m_q->currentRow();
    if (row < 0 || row >= m_q->RecordCount()) return {};
    return displayText(m_q->value(row, m_col), m_q->fieldKind(m_col));
}

int Field::AsInteger() const { return static_cast<int>(AsLargeInt()); }

qint64 Field::AsLargeInt() const {
    const QVariant v = Value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return static_cast<qint64>(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw DbError(ErrorKind::Other, QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return n;
    }
    return v.toLongLong();
}

double Field::AsFloat() const {
    const QVariant v = Value();
    if (v.isNull()) return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString t = v.toString().trimmed();
        double d = t.toDouble(&ok);
        if (!ok) d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) throw DbError(ErrorKind::Other, QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return d;
    }
    return v.toDouble();
}

QDateTime Field::AsDateTime() const {
    const QVariant v = Value();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) d = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) throw DbError(ErrorKind::Other, QStringLiteral("'%1' is not a valid date and time").arg(s));
    return dt;
}

bool Field::AsBoolean() const {
    const QVariant v = Value();
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("s");
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0.0;
    return v.toLongLong() != 0;
}

ColumnKind Field::kind() const { return m_q->fieldKind(m_col); }

// ------------------------------------------------------------------ Query

Query::Query(Connection* c, QObject* parent) : QObject(parent), m_conn(c) {}

Connection* Query::requireConnection() const {
    if (!m_conn) throw DbError(ErrorKind::Other, QStringLiteral("Query has no connection"));
    return m_conn;
}

void Query::Open() {
    Connection* c = requireConnection();
    if (m_active) Close();
    auto rs = std::make_unique<ResultSet>(c->execute(SQL.Text(), Parameters));
    m_rs = std::move(rs);
    m_active = true;
    m_row = m_rs->rowCount() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = m_rs->rowCount() == 0;
    Q_EMIT opened();
    Q_EMIT currentChanged(m_row);
}

void Query::Close() {
    if (!m_active && !m_rs) return;
    m_active = false;
    m_rs.reset();
    m_row = -1;
    m_eof = m_bof = true;
    Q_EMIT closed();
}

qint64 Query::ExecSQL() {
    Connection* c = requireConnection();
    return c->execute(SQL.Text(), Parameters).rowsAffected;
}

void Query::Refresh() {
    const int keep = m_row;
    Open();
    if (keep >= 0 && keep < RecordCount()) setRecNo(keep + 1);
}

void Query::setRecNo(int recNo) {
    if (RecordCount() == 0) return;
    m_row = qBound(0, recNo - 1, RecordCount() - 1);
    m_eof = m_bof = false;
    Q_EMIT currentChanged(m_row);
}

bool Query::Eof() const { return !m_rs || m_rs->rowCount() == 0 || m_eof; }
bool Query::Bof() const { return !m_rs || m_rs->rowCount() == 0 || m_bof; }

void Query::First() {
    if (RecordCount() == 0) return;
    m_row = 0;
    m_bof = true;
    m_eof = false;
    Q_EMIT currentChanged(m_row);
}

void Query::Last() {
    if (RecordCount() == 0) return;
    m_row = RecordCount() - 1;
    m_eof = true;
    m_bof = false;
    Q_EMIT currentChanged(m_row);
}

void Query::Next() {
    if (RecordCount() == 0) return;
    m_bof = false;
    if (m_row + 1 >= RecordCount()) { m_eof = true; return; }
    ++m_row;
    m_eof = false;
    Q_EMIT currentChanged(m_row);
}

void Query::Prior() {
    if (RecordCount() == 0) return;
    m_eof = false;
    if (m_row <= 0) { m_bof = true; return; }
    --m_row;
    m_bof = false;
    Q_EMIT currentChanged(m_row);
}

bool Query::Locate(const QString& field, const QVariant& value, bool caseInsensitive, bool partialKey) {
    const int col = fieldIndex(field);
    if (col < 0) throw DbError(ErrorKind::Other, QStringLiteral("Field '%1' not found").arg(field));
    const QString wanted = value.toString();
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant v = typedValue(m_rs->cell(r, col), fieldKind(col));
        if (v.isNull()) { if (value.isNull()) { setRecNo(r + 1); return true; } continue; }
        bool match;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) {
            bool ok = false;
            const double w = value.toDouble(&ok);
            match = ok && v.toDouble() == w;
        } else {
            const QString s = displayText(v);
            const QString w = value.typeId() == QMetaType::QString ? wanted : displayText(value);
            const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            match = partialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
        }
        if (match) { setRecNo(r + 1); return true; }
    }
    return false;
}

int Query::fieldIndex(const QString& name) const {
    if (!m_rs) return -1;
    for (size_t i = 0; i < m_rs->columns.size(); ++i)
        if (m_rs->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Field Query::FieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrorKind::Other, QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

std::optional<Field> Query::FindField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) return std::nullopt;
    return Field(this, i);
}

QString Query::FieldName(int i) const {
    return m_rs && i >= 0 && i < FieldCount() ? m_rs->columns[static_cast<size_t>(i)].name : QString();
}

ColumnKind Query::fieldKind(int i) const {
    return m_rs && i >= 0 && i < FieldCount() ? m_rs->columns[static_cast<size_t>(i)].kind : ColumnKind::Unknown;
}

const QVariant& Query::value(int row, int col) const {
    static const QVariant null;
    if (!m_rs || row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount()) return null;
    return m_rs->cell(row, col);
}

void Query::setValue(int row, int col, const QVariant& v) {
    if (!m_rs || row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount()) return;
    m_rs->cell(row, col) = v;
    Q_EMIT cellChanged(row, col);
}

int Query::appendRow(const QVector<QVariant>& values) {
    if (!m_rs) throw DbError(ErrorKind::Other, QStringLiteral("Query is not open"));
    for (int c = 0; c < FieldCount(); ++c) m_rs->cells.append(c < values.size() ? values[c] : QVariant());
    const int r = RecordCount() - 1;
    Q_EMIT rowsInserted(r);
    return r;
}

void Query::removeRow(int row) {
    if (!m_rs || row < 0 || row >= RecordCount()) return;
    m_rs->cells.remove(static_cast<qsizetype>(row) * FieldCount(), FieldCount());
    if (m_row >= RecordCount()) m_row = RecordCount() - 1;
    if (RecordCount() == 0) m_eof = m_bof = true;
    Q_EMIT rowRemoved(row);
    Q_EMIT currentChanged(m_row);
}

} // namespace db
