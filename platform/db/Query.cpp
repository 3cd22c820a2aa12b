/*
 * Runs a statement through the connection, keeps the whole result in memory and moves a cursor
 * over it. Open stores the result set and places the cursor on the first row; Field holds only the
 * query and a column number, so each read follows the cursor to whatever row is current. Cells
 * stay as the result set stored them, with dates possibly still text, and are converted when an
 * accessor asks. The beginning and end flags are kept apart from the row index, because the cursor
 * stays on a real row when a move runs off either end. Edits to cells and rows change only this
 * copy.
 */
#include "Query.h"

namespace db {

QString displayText(const QVariant& v, ColumnKind kind) {
    if (v.isNull()) return {};
    if ((kind == ColumnKind::Date || kind == ColumnKind::DateTime) &&
        v.typeId() == QMetaType::QString) {
        // "yyyy-MM-dd HH:mm:ss" shown as "dd/MM/yyyy HH:mm:ss" without building a date.
        const QString s = v.toString();
        // Only the length and the two dashes are checked; text of another shape falls through to
        // the switch and is shown unchanged.
        if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
            QString out =
                    s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4);
            // Midnight is left out, so "2024-03-05 00:00:00" shows as "05/03/2024". A text that
            // stops at the minutes gets its seconds: "2024-03-05 14:30" shows as "05/03/2024
            // 14:30:00".
            if (kind == ColumnKind::DateTime && s.size() >= 19 &&
                QStringView(s).mid(11, 8) != QLatin1String("00:00:00"))
                out += QLatin1Char(' ') + s.mid(11, 8);
            else if (kind == ColumnKind::DateTime && s.size() >= 16 && s.size() < 19)
                out += QLatin1Char(' ') + s.mid(11, 5) + QStringLiteral(":00");
            return out;
        }
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as "0,3".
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

namespace {

const QVariant& nullVariant() {
    // One shared null lets the accessors return a reference even when there is no cell.
    static const QVariant v;
    return v;
}

// A date kept as its text: Value() builds the date, every other cell is
// given as stored.
bool needsTyping(const QVariant& v, ColumnKind kind) {
    return (kind == ColumnKind::Date || kind == ColumnKind::DateTime) &&
           v.typeId() == QMetaType::QString;
}

// The accessors read the stored cell in place and copy only a date that
// must be built: a form reading a field per row costs no variant copies.
template <typename F>
auto asValue(const QVariant& cell, ColumnKind kind, F&& read) {
    // The auto return type hands back a copy, so nothing refers to the built date once this
    // returns.
    if (needsTyping(cell, kind)) return read(typedValue(cell, kind));
    return read(cell);
}

qint64 largeIntOf(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Double:
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(*static_cast<const double*>(v.constData())));
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        bool ok = false;
        qint64 n = s.trimmed().toLongLong(&ok);
        // Empty text and text with decimals are refused here rather than read as 0; only a null
        // cell gives 0.
        if (!ok)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("'%1' is not a valid integer value").arg(s));
        return n;
    }
    default: return v.toLongLong();
    }
}

double floatOf(const QVariant& v) {
    if (v.isNull()) return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::QString: {
        bool ok = false;
        QString t = static_cast<const QString*>(v.constData())->trimmed();
        double d = t.toDouble(&ok);
        // A decimal comma is tried only after the plain reading fails: "12,5" gives 12.5, while
        // "1.234,56" turns into "1.234.56" and throws.
        if (!ok) d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return d;
    }
    default: return v.toDouble();
    }
}

QDateTime dateTimeOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        // The last resort looks at the first ten characters only, so the time is dropped:
        // "05/03/2024 14:30" becomes midnight of that day.
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) d = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        throw DbError(ErrorKind::Other, QStringLiteral("'%1' is not a valid date and time").arg(s));
    return dt;
}

bool booleanOf(const QVariant& v) {
    if (v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(v.constData()) != 0;
    case QMetaType::QString: {
        const QString s = static_cast<const QString*>(v.constData())->trimmed().toLower();
        // Unlike the numeric readers, text that is not recognised is false rather than an error.
        // Lower-casing above makes "S" and "TRUE" count as well.
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") ||
               s == QLatin1String("s");
    }
    case QMetaType::Double: return *static_cast<const double*>(v.constData()) != 0.0;
    default: return v.toLongLong() != 0;
    }
}

} // namespace

QString Field::FieldName() const { return m_q->FieldName(m_col); }

// The cell of the current row as stored (a text built into `scratch` when it
// was not yet); null when there is none.
const QVariant& Field::stored(QVariant& scratch) const {
    const int row = m_q->m_row;
    if (row < 0 || row >= m_q->m_rows || m_col < 0 || m_col >= m_q->FieldCount())
        return nullVariant();
    // The reference may point into `scratch`, so the caller must keep that variable alive while it
    // uses the cell.
    return m_q->m_rs->peek(row, m_col, scratch);
}

// The cell Value() starts from.
const QVariant& Field::current(QVariant& scratch) const {
    // Both flags are set together only when the query is closed or has no rows: Next, Prior,
    // First, Last and setRecNo each clear at least one of them.
    if (m_q->Eof() && m_q->Bof()) return nullVariant();
    return stored(scratch);
}

QVariant Field::Value() const {
    QVariant scratch;
    return typedValue(current(scratch), kind());
}

bool Field::IsNull() const {
    QVariant scratch;
    // Looks at the stored cell, so no date is built just to test for null.
    return current(scratch).isNull();
}

QString Field::AsString() const {
    const ColumnKind k = kind();
    const bool isDate = k == ColumnKind::Date || k == ColumnKind::DateTime;
    const int row = m_q->m_row;
    QString text;
    // Text not yet turned into a variant is taken straight from the result set. Dates are kept off
    // this path because they must be reformatted by displayText.
    if (!isDate && row >= 0 && row < m_q->m_rows && m_col >= 0 && m_col < m_q->FieldCount() &&
        m_q->m_rs->pendingText(row, m_col, text))
        return text;
    QVariant scratch;
    const QVariant& v = stored(scratch);
    if (!isDate && v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    return displayText(v, k);
}

// Narrowed without a range check; a column that may pass 2147483647 has to be read with
// AsLargeInt.
int Field::AsInteger() const { return static_cast<int>(AsLargeInt()); }

qint64 Field::AsLargeInt() const {
    QVariant scratch;
    return asValue(current(scratch), kind(), largeIntOf);
}

double Field::AsFloat() const {
    QVariant scratch;
    return asValue(current(scratch), kind(), floatOf);
}

QDateTime Field::AsDateTime() const {
    QVariant scratch;
    return asValue(current(scratch), kind(), dateTimeOf);
}

bool Field::AsBoolean() const {
    QVariant scratch;
    return asValue(current(scratch), kind(), booleanOf);
}

Currency Field::AsCurrency() const {
    QVariant scratch;
    return asValue(current(scratch), kind(),
                   [](const QVariant& v) { return Currency::fromVariant(v); });
}

ColumnKind Field::kind() const { return m_q->fieldKind(m_col); }

// ------------------------------------------------------------------ Query

Query::Query(Connection* c, QObject* parent) : QObject(parent), m_conn(c) {}

Connection* Query::requireConnection() const {
    // A query may be built without a connection; the error appears only when it is opened or
    // executed.
    if (!m_conn) throw DbError(ErrorKind::Other, QStringLiteral("Query has no connection"));
    return m_conn;
}

void Query::Open() {
    Connection* c = requireConnection();
    // Closing before executing means a failed statement leaves the query closed, not showing the
    // old rows. A missing connection throws earlier, with the old result still open.
    if (m_active) Close();
    auto rs = std::make_unique<ResultSet>(c->execute(SQL.Text(), Parameters));
    m_rs = std::move(rs);
    m_rows = m_rs->rowCount();
    m_active = true;
    // -1 means no current row, which Field::stored answers with null.
    m_row = m_rows == 0 ? -1 : 0;
    m_bof = true;
    m_eof = m_rows == 0;
    // Signals go out last, so a slot that reads the query finds the rows, cursor and flags already
    // set.
    Q_EMIT opened();
    Q_EMIT currentChanged(m_row);
}

void Query::Close() {
    // A second Close does nothing and emits no signal.
    if (!m_active && !m_rs) return;
    m_active = false;
    m_rs.reset();
    m_rows = 0;
    m_row = -1;
    m_eof = m_bof = true;
    Q_EMIT closed();
}

qint64 Query::ExecSQL() {
    Connection* c = requireConnection();
    // The result goes straight to the caller as a count; an open result set and its cursor are
    // left alone.
    return c->execute(SQL.Text(), Parameters).rowsAffected;
}

void Query::Refresh() {
    // Saved first because Open resets the cursor. It is a position, not a record: if rows were
    // added or removed before it, another record becomes current. When the new result is too
    // short, the cursor stays where Open put it.
    const int keep = m_row;
    Open();
    if (keep >= 0 && keep < RecordCount()) setRecNo(keep + 1);
}

void Query::setRecNo(int recNo) {
    if (RecordCount() == 0) return;
    // recNo counts from 1 and is clamped: with 10 rows, 0 selects index 0 and 99 selects index 9.
    m_row = qBound(0, recNo - 1, RecordCount() - 1);
    m_eof = m_bof = false;
    Q_EMIT currentChanged(m_row);
}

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
    if (m_row + 1 >= RecordCount()) {
        // The cursor stays on the last row and only the flag changes, so no signal is sent. With 3
        // rows, the third Next after Open sets the flag while the index remains 2, which is what
        // ends a loop on Eof.
        m_eof = true;
        return;
    }
    ++m_row;
    m_eof = false;
    Q_EMIT currentChanged(m_row);
}

void Query::Prior() {
    if (RecordCount() == 0) return;
    m_eof = false;
    if (m_row <= 0) {
        // The mirror of Next: the flag is set only by a step that fails at the first row.
        m_bof = true;
        return;
    }
    --m_row;
    m_bof = false;
    Q_EMIT currentChanged(m_row);
}

bool Query::Locate(const QString& field, const QVariant& value, bool caseInsensitive,
                   bool partialKey) {
    // The search starts at the first row, wherever the cursor is, and moves the cursor only on a
    // match. A closed query has no fields, so it throws here.
    const int col = fieldIndex(field);
    if (col < 0) throw DbError(ErrorKind::Other, QStringLiteral("Field '%1' not found").arg(field));
    const QString wanted = value.toString();
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant v = typedValue(m_rs->cell(r, col), fieldKind(col));
        if (v.isNull()) {
            // A null cell matches only a null search value, never an empty text.
            if (value.isNull()) {
                setRecNo(r + 1);
                return true;
            }
            continue;
        }
        bool match;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) {
            bool ok = false;
            // Numbers are compared as numbers, so the text "10" finds 10 and text that is no
            // number finds nothing. partialKey has no effect on these cells.
            const double w = value.toDouble(&ok);
            match = ok && v.toDouble() == w;
        } else {
            // Other types are compared in their displayed form, so a date cell at midnight is
            // found by the text "05/03/2024".
            const QString s = displayText(v);
            const QString w = value.typeId() == QMetaType::QString ? wanted : displayText(value);
            const Qt::CaseSensitivity cs =
                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            match = partialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
        }
        if (match) {
            setRecNo(r + 1);
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString& name) const {
    if (!m_rs) return -1;
    for (size_t i = 0; i < m_rs->columns.size(); ++i)
        if (m_rs->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Field Query::FieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrorKind::Other, QStringLiteral("Field '%1' not found").arg(name));
    // The field points back to this query and must not outlive it.
    return Field(this, i);
}

std::optional<Field> Query::FindField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) return std::nullopt;
    return Field(this, i);
}

QString Query::FieldName(int i) const {
    return m_rs && i >= 0 && i < FieldCount() ? m_rs->columns[static_cast<size_t>(i)].name
                                              : QString();
}

ColumnKind Query::fieldKind(int i) const {
    return m_rs && i >= 0 && i < FieldCount() ? m_rs->columns[static_cast<size_t>(i)].kind
                                              : ColumnKind::Unknown;
}

const QVariant& Query::value(int row, int col) const {
    static const QVariant null;
    if (!m_rs || row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount()) return null;
    // Given as stored, without the date conversion that Field::Value does. Use the reference
    // before the result set is closed or its rows change.
    return m_rs->cell(row, col);
}

void Query::setValue(int row, int col, const QVariant& v) {
    if (!m_rs || row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount()) return;
    // Changes the copy in memory only; no statement is sent to the database.
    m_rs->cell(row, col) = v;
    Q_EMIT cellChanged(row, col);
}

int Query::appendRow(const QVector<QVariant>& values) {
    if (!m_rs) throw DbError(ErrorKind::Other, QStringLiteral("Query is not open"));
    // Every row must hold exactly FieldCount() cells, since positions are worked out from that.
    // Missing values become null and extra ones are ignored: 2 values for 4 columns add two nulls.
    for (int c = 0; c < FieldCount(); ++c)
        m_rs->cells.append(c < values.size() ? values[c] : QVariant());
    // Field::stored checks its bounds against this count, so it must follow each change. The
    // cursor does not move: after adding to an empty result there is still no current row until
    // First, Last or setRecNo is called.
    m_rows = m_rs->rowCount();
    const int r = RecordCount() - 1;
    Q_EMIT rowsInserted(r);
    return r;
}

void Query::removeRow(int row) {
    if (!m_rs || row < 0 || row >= RecordCount()) return;
    // Cells lie row after row in one list: with 4 columns, row 2 is cells 8 to 11.
    m_rs->cells.remove(static_cast<qsizetype>(row) * FieldCount(), FieldCount());
    m_rows = m_rs->rowCount();
    // The index is kept, so removing the current row makes the one after it current. Removing the
    // last of 3 rows while on it steps back from 2 to 1, and removing the only row gives -1.
    if (m_row >= RecordCount()) m_row = RecordCount() - 1;
    if (RecordCount() == 0) m_eof = m_bof = true;
    Q_EMIT rowRemoved(row);
    Q_EMIT currentChanged(m_row);
}

} // namespace db
