/*
 * Turns SQL written with named parameters into numbered placeholders and cuts scripts into
 * statements. Both scanners walk the text from left to right and first ask literalEnd() whether
 * quoted text or a comment starts at the current index; such a stretch is copied unchanged, so a
 * colon or semicolon inside it has no effect. parseSql() rewrites the whole batch before it calls
 * splitStatements(), so the numbers in the statements all index one list of names. Nothing is kept
 * between calls.
 */
#include "SqlText.h"

namespace db {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, or 0.
qsizetype dollarTag(const QString& s, qsizetype i) {
    if (s.at(i) != QLatin1Char('$')) return 0;
    qsizetype j = i + 1;
    if (j < s.size() && s.at(j).isDigit()) return 0; // $1 is a placeholder
    while (j < s.size() && isIdentChar(s.at(j))) ++j;
    // For "$fn$" at index 0, j stops at 3 and the length is 4; "$$" gives 2.
    if (j < s.size() && s.at(j) == QLatin1Char('$')) return j - i + 1;
    return 0;
}

// When a string literal, quoted identifier, comment or dollar-quoted body starts
// at i, returns the index just past its end; otherwise -1.
qsizetype literalEnd(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                // A doubled quote is an escaped one, so the literal goes on: in 'it''s' the scan
                // jumps from index 3 to 5 and returns 7.
                if (j + 1 < n && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated literal runs to the end of the text; no error is raised here.
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        qsizetype j = s.indexOf(QLatin1Char('\n'), i);
        // The newline stays outside the comment and is copied by the caller as an ordinary
        // character.
        return j < 0 ? n : j;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (qsizetype t = dollarTag(s, i); t > 0) {
        const QString tag = s.mid(i, t);
        qsizetype j = s.indexOf(tag, i + t);
        return j < 0 ? n : j + t;
    }
    return -1;
}

} // namespace

ParsedSql parseSql(const QString& sql, PlaceholderStyle style) {
    ParsedSql out;
    QString text;
    text.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        if (qsizetype end = literalEnd(sql, i); end >= 0) {
            text += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = sql.at(i);
        // Both colons are consumed together; otherwise the second one in "x::text" would start a
        // parameter named "text".
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            text += QStringLiteral("::");
            i += 2;
            continue;
        }
        // A colon right after an identifier character is no placeholder, so the slice in "a[1:n]"
        // stays as written.
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql.at(i + 1)) &&
            !(i > 0 && isIdentChar(sql.at(i - 1)))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j))) ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            // Names are matched in lower case: ":Id, :x, :id" gives names [id, x] and markers 1,
            // 2, 1.
            qsizetype pos = out.names.indexOf(name);
            if (pos < 0) {
                out.names << name;
                pos = out.names.size() - 1;
            }
            text += (style == PlaceholderStyle::Dollar ? QStringLiteral("$")
                                                       : QStringLiteral("?")) +
                    QString::number(pos + 1);
            i = j;
            continue;
        }
        text += c;
        ++i;
    }
    out.text = text;
    out.statements = splitStatements(text);
    return out;
}

QStringList splitStatements(const QString& script) {
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // A trigger body (CREATE TRIGGER ... BEGIN ...; END) holds semicolons of its
    // own: inside one, a semicolon ends the statement only once every BEGIN and
    // CASE has met its END.
    int palavras = 0;
    bool gatilho = false;
    int profundidade = 0;
    // Blank statements are dropped, and the trigger state starts afresh for the next one.
    auto termina = [&] {
        if (!current.trimmed().isEmpty()) out << current.trimmed();
        current.clear();
        palavras = 0;
        gatilho = false;
        profundidade = 0;
    };
    while (i < n) {
        if (qsizetype end = literalEnd(script, i); end >= 0) {
            current += QStringView(script).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = script.at(i);
        if (isIdentStart(c) &&
            !(i > 0 && (isIdentChar(script.at(i - 1)) || script.at(i - 1) == QLatin1Char('$')))) {
            qsizetype j = i;
            while (j < n && isIdentChar(script.at(j))) ++j;
            const QStringView palavra = QStringView(script).mid(i, j - i);
            current += palavra;
            i = j;
            // A first word other than CREATE puts the count past 3, so a later TRIGGER cannot
            // match. The window of three words admits "CREATE OR REPLACE TRIGGER".
            if (palavras == 0 && palavra.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) != 0)
                palavras = 100;
            if (palavras > 0 && palavras <= 3 &&
                palavra.compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) == 0)
                gatilho = true;
            ++palavras;
            if (gatilho) {
                // CASE and END count only after BEGIN, so a CASE in the trigger's header changes
                // nothing. BEGIN, CASE, END, END takes the depth through 1, 2, 1, 0.
                if (palavra.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
                    ++profundidade;
                else if (profundidade > 0 &&
                         palavra.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0)
                    ++profundidade;
                else if (profundidade > 0 &&
                         palavra.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0)
                    --profundidade;
            }
            continue;
        }
        if (c == QLatin1Char(';') && profundidade == 0)
            termina();
        else
            current += c;
        ++i;
    }
    // The last statement may lack its semicolon.
    termina();
    return out;
}

} // namespace db
