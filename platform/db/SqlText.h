#pragma once
#include <QString>
#include <QStringList>

namespace db {

// SQL text with its ":name" placeholders replaced by positional markers.
struct ParsedSql {
    QString text;           // with $1.. (PostgreSQL) or ?1.. (SQLite)
    QStringList names;      // parameter name of each position, lower case
    QStringList statements; // the statements of a batch, split on ';' outside quotes
};

enum class PlaceholderStyle { Dollar, QuestionNumbered };

// Finds ":name" outside string literals, quoted identifiers, comments and
// dollar-quoted bodies; "::" casts are left alone. A name used twice gets one position.
ParsedSql parseSql(const QString& sql, PlaceholderStyle style);

// Splits a script into statements on ';' outside quotes, comments and dollar quotes.
QStringList splitStatements(const QString& script);

} // namespace db
