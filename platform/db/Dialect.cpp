/*
 * Builds SQL fragments as text, choosing between PostgreSQL and SQLite spellings where the two
 * differ; nothing here runs a statement. Arguments are pasted in as SQL expressions, so the result
 * of one method can be passed to another, as monthsBetween does with year and month. The search
 * helpers share one escaping step and differ in folding and in where they add a wildcard. fold and
 * nextval are emitted for both engines, so an SQLite connection must have functions of those names
 * registered.
 */
#include "Dialect.h"

namespace db {

QString Dialect::dateOnly(const QString& e) const {
    return isPostgres() ? QStringLiteral("CAST(%1 AS DATE)").arg(e)
                        : QStringLiteral("date(%1)").arg(e);
}

QString Dialect::addDays(const QString& e, const QString& days) const {
    if (isPostgres())
        return QStringLiteral("(CAST(%1 AS TIMESTAMP) + (%2) * INTERVAL '1 day')").arg(e, days);
    // SQLite takes the offset as a text modifier, so 5 becomes '5 days'; the parentheses keep a
    // compound expression whole before the ||.
    return QStringLiteral("datetime(%1, (%2) || ' days')").arg(e, days);
}

QString Dialect::addMonths(const QString& e, const QString& months) const {
    if (isPostgres())
        return QStringLiteral("(CAST(%1 AS TIMESTAMP) + (%2) * INTERVAL '1 month')").arg(e, months);
    return QStringLiteral("datetime(%1, (%2) || ' months')").arg(e, months);
}

QString Dialect::daysBetween(const QString& a, const QString& b) const {
    if (isPostgres()) return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(a, b);
    // date() drops the time first, so 23:59 to 00:01 the next day counts as 1.
    return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(a, b);
}

QString Dialect::monthsBetween(const QString& a, const QString& b) const {
    // Days are ignored: 2024-11-30 to 2025-02-01 gives (2025 - 2024) * 12 + 2 - 11 = 3.
    return QStringLiteral("((%1 - %2) * 12 + %3 - %4)").arg(year(b), year(a), month(b), month(a));
}

QString Dialect::year(const QString& e) const {
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(YEAR FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e);
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(e);
}

QString Dialect::month(const QString& e) const {
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(MONTH FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e);
    // strftime returns text such as '08'; the cast makes it the number 8, as on PostgreSQL.
    return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(e);
}

QString Dialect::day(const QString& e) const {
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(DAY FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e);
    return QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(e);
}

QString Dialect::nextValue(const QString& sequence) const {
    // Sequence names are fixed by the program; keep them to identifier characters.
    QString name;
    for (QChar c : sequence)
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) name += c;
    // The filter above drops quotes, so the name cannot end the SQL literal early.
    return QStringLiteral("nextval('%1')").arg(name.toLower());
}

// The bound text with LIKE's wildcards and its escape character escaped.
static QString escapedParam(const QString& param) {
    // The backslash must be doubled first, or the ones added before % and _ would be doubled too.
    // The text 5%_a becomes 5\%\_a.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, '\\', '\\\\'), '%', '\\%'), '_', '\\_')")
            .arg(param);
}

static QString escapedFoldedParam(const QString& param) {
    // Folding happens inside the escaping, so the escapes are added to the text that is really
    // compared.
    return escapedParam(QStringLiteral("fold(%1)").arg(param));
}

QString Dialect::contains(const QString& column, const QString& param) const {
    // An empty text gives the pattern '%%', which matches every column value that is not NULL.
    return QStringLiteral("fold(%1) LIKE '%' || %2 || '%' ESCAPE '\\'")
            .arg(column, escapedFoldedParam(param));
}

QString Dialect::startsWith(const QString& column, const QString& param) const {
    return QStringLiteral("fold(%1) LIKE %2 || '%' ESCAPE '\\'")
            .arg(column, escapedFoldedParam(param));
}

QString Dialect::likeAsTyped(const QString& column, const QString& param) const {
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(column, escapedParam(param));
}

QString Dialect::likeBeginningAsTyped(const QString& column, const QString& param) const {
    return QStringLiteral("%1 LIKE %2 || '%' ESCAPE '\\'").arg(column, escapedParam(param));
}

QString Dialect::likeTypedPattern(const QString& column, const QString& param) const {
    // PostgreSQL takes a backslash as LIKE's escape unless told otherwise (and
    // refuses a pattern that ends in one); SQLite has no escape by default.
    if (isPostgres()) return QStringLiteral("%1 LIKE %2 ESCAPE ''").arg(column, param);
    return QStringLiteral("%1 LIKE %2").arg(column, param);
}

QString Dialect::searchText(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed)
        if (c.category() != QChar::Other_Control) out += c;
    return out;
}

QString Dialect::equalsFolded(const QString& a, const QString& b) const {
    return QStringLiteral("fold(%1) = fold(%2)").arg(a, b);
}

QString Dialect::inList(const QList<qint64>& keys) {
    // NOT IN (NULL) is never true either, so a negated empty list also selects nothing.
    if (keys.isEmpty()) return QStringLiteral("(NULL)");
    QStringList parts;
    parts.reserve(keys.size());
    for (qint64 k : keys) parts << QString::number(k);
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Dialect::inList(const QList<int>& keys) {
    QList<qint64> wide;
    wide.reserve(keys.size());
    for (int k : keys) wide << k;
    return inList(wide);
}

} // namespace db
