#pragma once
#include <QList>
#include <QString>

namespace db {

enum class Engine { Sqlite, Postgres };

// The few places where the SQL of SQLite and PostgreSQL differ. Every method
// returns SQL text built only from its arguments, which are SQL expressions or
// fixed names chosen by the program, never values typed by a user.
class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }

    // The database server's clock (controllable in tests through the connection).
    QString now() const { return QStringLiteral("ivelo_now()"); }
    QString today() const { return dateOnly(now()); }
    QString dateOnly(const QString& expr) const;
    QString addDays(const QString& expr, const QString& days) const;
    QString addDays(const QString& expr, int days) const {
        return addDays(expr, QString::number(days));
    }
    QString addMonths(const QString& expr, const QString& months) const;
    // Whole day boundaries from a to b, as DATEDIFF(day, a, b).
    QString daysBetween(const QString& a, const QString& b) const;
    // Month boundaries from a to b, as DATEDIFF(month, a, b).
    QString monthsBetween(const QString& a, const QString& b) const;
    QString year(const QString& expr) const;
    QString month(const QString& expr) const;
    QString day(const QString& expr) const;
    // Next value of a named sequence (SQ_...).
    QString nextValue(const QString& sequence) const;
    // Typed search text is literal: "%", "_" and the backslash match themselves
    // in every helper below except likeTypedPattern. The text is bound by the
    // caller, after searchText().
    //
    // Case- and accent-insensitive "contains" of a bound parameter.
    QString contains(const QString& column, const QString& param) const;
    QString startsWith(const QString& column, const QString& param) const;
    QString equalsFolded(const QString& a, const QString& b) const;
    // `column` LIKE the bound parameter exactly as typed, no wildcard added: the
    // whole column equals the text (with the engine's own case rule for LIKE).
    QString likeAsTyped(const QString& column, const QString& param) const;
    // The same for "beginning with": `column` starts with the text as typed.
    QString likeBeginningAsTyped(const QString& column, const QString& param) const;
    // `column` LIKE the bound parameter taken as a pattern the user writes: "%"
    // and "_" are wildcards, every other character (a backslash too) matches
    // itself. Only for the search options the README names as patterns.
    QString likeTypedPattern(const QString& column, const QString& param) const;
    // A text typed to search for, as it is bound: without control characters
    // (a NUL would cut the text short on PostgreSQL and not on SQLite; the
    // others cannot be typed on purpose).
    static QString searchText(const QString& typed);
    // "(1, 2, 3)" from integers only; "(NULL)" when empty, so IN matches nothing.
    static QString inList(const QList<qint64>& keys);
    static QString inList(const QList<int>& keys);
    QString forUpdate() const { return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString(); }
    static QString limit(int n) { return QStringLiteral(" LIMIT ") + QString::number(n); }
    QString castText(const QString& expr) const {
        return QStringLiteral("CAST(") + expr + QStringLiteral(" AS TEXT)");
    }
    QString castInt(const QString& expr) const {
        return QStringLiteral("CAST(") + expr + QStringLiteral(" AS INTEGER)");
    }
    QString castMoney(const QString& expr) const {
        return QStringLiteral("CAST(") + expr + QStringLiteral(" AS NUMERIC(15,2))");
    }

private:
    Engine m_engine;
};

} // namespace db
