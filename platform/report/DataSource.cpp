#include "DataSource.h"
#include "Error.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>

namespace report {

int DataSource::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int c = 0; c < n; ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// ------------------------------------------------------------------ query

int QueryDataSource::rowCount() const { return m_q.RecordCount(); }
int QueryDataSource::columnCount() const { return m_q.FieldCount(); }
QString QueryDataSource::columnName(int col) const { return m_q.FieldName(col); }

Value QueryDataSource::value(int row, int col) const {
    const QVariant& v = m_q.value(row, col);
    if (v.isNull() || !v.isValid()) return {};
    switch (m_q.fieldKind(col)) {
    case db::ColumnKind::Numeric: return Value(Currency::fromVariant(v));
    case db::ColumnKind::Bool: return Value(v.toBool());
    case db::ColumnKind::Date:
        if (v.typeId() == QMetaType::QDateTime) return Value(v.toDateTime().date());
        return Value::fromVariant(v);
    default: return Value::fromVariant(v);
    }
}

// ------------------------------------------------------------------ table

void TableDataSource::appendRow(std::vector<Value> row) {
    row.resize(static_cast<size_t>(m_columns.size()));
    m_rows.push_back(std::move(row));
}

Value TableDataSource::value(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return {};
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

namespace {

Value jsonValue(const QJsonValue& j, const QString& type) {
    if (j.isNull() || j.isUndefined()) return {};
    const QString t = type.toLower();
    if (t == QLatin1String("money")) {
        try {
            if (j.isString()) {
                Currency c;
                if (Currency::parse(j.toString(), c)) return Value(c);
                throw ReportError(QStringLiteral("invalid money value: \"%1\"").arg(j.toString()));
            }
            // Through the shortest text of the double, so 0.1 stays exactly 0.1;
            // what that text writes with an exponent is converted directly.
            const double d = j.toDouble();
            Currency c;
            if (!Currency::parse(QString::number(d, 'g', 15), c)) c = Currency::fromDouble(d);
            return Value(c);
        } catch (const CurrencyError& e) {
            throw ReportError(e.Message());
        }
    }
    if (t == QLatin1String("int"))
        return Value(
                wholeNumber(std::round(j.isString() ? j.toString().toDouble() : j.toDouble())));
    if (t == QLatin1String("float"))
        return Value(j.isString() ? j.toString().toDouble() : j.toDouble());
    if (t == QLatin1String("bool"))
        return Value(j.isBool() ? j.toBool() : Value(j.toVariant().toString()).toBool());
    if (t == QLatin1String("date") || t == QLatin1String("datetime")) {
        const QDateTime dt = Value(j.toString()).toDateTime();
        if (!dt.isValid())
            throw ReportError(QStringLiteral("invalid date: \"%1\"").arg(j.toString()));
        return t == QLatin1String("date") ? Value(dt.date()) : Value(dt);
    }
    if (t == QLatin1String("text"))
        return Value(j.isString() ? j.toString() : j.toVariant().toString());
    if (!t.isEmpty()) throw ReportError(QStringLiteral("unknown column type: \"%1\"").arg(type));
    if (j.isBool()) return Value(j.toBool());
    if (j.isDouble()) {
        const double d = j.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) return Value(static_cast<qint64>(d));
        return Value(d);
    }
    return Value(j.toString());
}

} // namespace

std::shared_ptr<TableDataSource> tableFromJson(const QJsonArray& rows, const QJsonObject& types) {
    QStringList columns;
    for (const QJsonValue& r : rows) {
        if (!r.isObject())
            throw ReportError(QStringLiteral("every row of a dataset must be a JSON object"));
        const QJsonObject o = r.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!columns.contains(it.key())) columns << it.key();
    }
    for (auto it = types.begin(); it != types.end(); ++it)
        if (!columns.contains(it.key())) columns << it.key();
    auto table = std::make_shared<TableDataSource>(columns);
    table->reserve(static_cast<int>(rows.size()));
    for (const QJsonValue& r : rows) {
        const QJsonObject o = r.toObject();
        std::vector<Value> row(static_cast<size_t>(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            const auto it = o.find(columns[c]);
            if (it != o.end())
                row[static_cast<size_t>(c)] =
                        jsonValue(it.value(), types.value(columns[c]).toString());
        }
        table->appendRow(std::move(row));
    }
    return table;
}

JsonData parseJsonData(const QByteArray& json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull())
        throw ReportError(QStringLiteral("invalid JSON: %1 (offset %2)")
                                  .arg(err.errorString())
                                  .arg(err.offset));
    JsonData out;
    if (doc.isArray()) {
        out.datasets[QStringLiteral("Relatorio")] = tableFromJson(doc.array());
        return out;
    }
    const QJsonObject root = doc.object();
    const QJsonObject vars = root.value(QStringLiteral("variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        out.variables.emplace_back(it.key(), jsonValue(it.value(), {}));
    const QJsonObject sets = root.value(QStringLiteral("datasets")).toObject();
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        if (it.value().isArray()) {
            out.datasets[it.key()] = tableFromJson(it.value().toArray());
        } else if (it.value().isObject()) {
            const QJsonObject d = it.value().toObject();
            out.datasets[it.key()] = tableFromJson(d.value(QStringLiteral("rows")).toArray(),
                                                   d.value(QStringLiteral("types")).toObject());
        } else {
            throw ReportError(
                    QStringLiteral("dataset \"%1\": expected a list of rows").arg(it.key()));
        }
    }
    return out;
}

JsonData loadJsonData(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("cannot open \"%1\": %2").arg(path, f.errorString()));
    return parseJsonData(f.readAll());
}

} // namespace report
