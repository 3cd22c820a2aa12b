/*
 * Turns one report value into display text. The entry point display tests the format and hands the
 * value to the printf-like, date or picture formatter. Numeric output mostly passes through
 * plainDigits, which returns unsigned text with a decimal point and reports the sign separately;
 * assemble or picture then adds the comma and the thousands points. Holding the sign back until
 * the end lets it stand before a currency mark, or be left out when a picture has its own negative
 * section. The functions share no changing state, only the constant name tables.
 */
#include "Format.h"
#include "Error.h"

#include <QRegularExpression>
#include <cmath>

namespace report::format {

namespace {

// Indexed with QDate::month() - 1, so January must stay first. The entries hold UTF-8 and are read
// with QString::fromUtf8, without which "março" would lose its accent.
const char* const kMonths[] = {"janeiro",  "fevereiro", "março",    "abril",
                               "maio",     "junho",     "julho",    "agosto",
                               "setembro", "outubro",   "novembro", "dezembro"};
const char* const kMonthsShort[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
// Qt numbers the days of the week from Monday = 1.
const char* const kDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                             "sexta-feira",   "sábado",      "domingo"};
const char* const kDaysShort[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

// Tells whether rounded text still shows a value: "0.05" does, "0.00" does not. plainDigits uses
// it to avoid printing a negative zero.
bool hasNonZeroDigit(const QString& s) {
    for (QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0')) return true;
    return false;
}

// Reads the digits of a width or precision at `j`; refuses one beyond the limit.
int formatCount(const QString& fmt, qsizetype& j) {
    // Leaves `j` on the first character that is not a digit and returns -1 when there were no
    // digits, so callers can tell an absent count from a written 0.
    const qsizetype start = j;
    while (j < fmt.size() && fmt[j].isDigit()) ++j;
    bool ok = false;
    const int n = fmt.mid(start, j - start).toInt(&ok);
    // toInt also fails on an empty run, hence the j > start test: a missing count is allowed. A
    // run too long for an int fails the conversion and is refused like a number above the limit.
    if (j > start && (!ok || n > kMaxFormatWidth))
        throw ReportError(QStringLiteral("format \"%1\" asks for %2 characters; at most %3")
                                  .arg(fmt, fmt.mid(start, j - start))
                                  .arg(kMaxFormatWidth));
    return j > start ? n : -1;
}

// Plain decimal text (point, no grouping) of |v| with `decimals` places; sets `negative`.
QString plainDigits(const Value& v, int decimals, bool& negative) {
    if (v.type() == Value::Type::Int) {
        // Whole numbers print exactly, also beyond the range of money.
        const qint64 i = v.toInt();
        negative = i < 0;
        // Negating in unsigned arithmetic keeps the lowest qint64 valid: -9223372036854775808
        // becomes 9223372036854775808, where a signed negation would overflow.
        const quint64 magnitude = negative ? 0 - static_cast<quint64>(i) : static_cast<quint64>(i);
        QString s = QString::number(magnitude);
        if (decimals > 0) s += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        return s;
    }
    if (v.type() == Value::Type::Money) {
        const Currency c = v.toMoney();
        negative = c.raw() < 0;
        const Currency a = negative ? -c : c;
        // Money is asked for four places at most, and further ones are filled with zeros. The sign
        // is then checked against the rounded text: -0.004 with two decimals gives "0.00" and
        // loses its minus.
        QString s = a.toPlainString(std::min(decimals, 4));
        if (decimals > 4) s += QString(decimals - 4, QLatin1Char('0'));
        if (negative && !hasNonZeroDigit(s)) negative = false;
        return s;
    }
    const double d = v.toDouble();
    // Half away from zero, as the desktop rounds for display.
    const double scale = std::pow(10.0, decimals);
    // Scales, rounds and scales back: 0.125 with two decimals becomes 12.5, then 13, then 0.13.
    double r = std::round(std::fabs(d) * scale) / scale;
    // A large value times a large scale can reach infinity, as 1e100 with 255 decimals does; the
    // unrounded magnitude is printed instead.
    if (!std::isfinite(r)) r = std::fabs(d);
    QString s = QString::number(r, 'f', decimals);
    // Tests the rounded magnitude, so a small negative that rounds to zero carries no minus.
    negative = d < 0 && r != 0.0;
    return s;
}

// Expects the unsigned output of plainDigits: "1234.50" with grouping becomes "1.234,50". Without
// a fraction no comma is written.
QString assemble(const QString& plain, bool grouping) {
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? plain : plain.left(dot);
    const QString fp = dot < 0 ? QString() : plain.mid(dot + 1);
    if (grouping) ip = groupThousands(ip);
    return fp.isEmpty() ? ip : ip + QLatin1Char(',') + fp;
}

} // namespace

// Accepts digits without a sign, because a sign would count as a digit: "-123" would become
// "-.123".
QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        out += digits[i];
        // A point follows a digit when the count of digits still to come is a nonzero multiple of
        // three. In "1234567" that holds after the 1 (six left) and after the 4 (three left).
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += QLatin1Char('.');
    }
    return out;
}

QString number(const Value& v, int decimals, bool grouping) {
    bool negative = false;
    const QString body = assemble(plainDigits(v, decimals, negative), grouping);
    return negative ? QStringLiteral("-") + body : body;
}

// Copies plain text through and reads a specifier at each percent sign as optional minus, width,
// precision and letter. `i` stays on the percent sign while `j` reads ahead, so an incomplete or
// unknown specifier can be copied unchanged.
QString printfStyle(const QString& fmt, const Value& v) {
    QString out;
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool leftJustify = false;
        if (j < n && fmt[j] == QLatin1Char('-')) {
            leftJustify = true;
            ++j;
        }
        // formatCount moves `j` past the width, so it must run before the test for the precision's
        // point.
        const int width = formatCount(fmt, j);
        int precision = -1;
        if (j < n && fmt[j] == QLatin1Char('.')) {
            ++j;
            // A point without digits means precision 0, while no point at all leaves -1 and
            // selects the default of the letter. "%.n" therefore prints no decimals and "%n"
            // prints two.
            precision = std::max(formatCount(fmt, j), 0);
        }
        // The format ended before a letter, so the unfinished specifier is kept as text: "%5"
        // prints "%5".
        if (j >= n) {
            out += fmt.mid(i);
            break;
        }
        const QChar spec = fmt[j].toLower();
        QString piece;
        switch (spec.unicode()) {
        case 'm': {
            const int dec = precision < 0 ? 2 : precision;
            bool negative = false;
            const QString body = assemble(plainDigits(v, dec, negative), true);
            // The minus goes before the currency mark: -1234.5 under "%2.2m" gives "-R$ 1.234,50".
            piece = (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
            break;
        }
        case 'n': piece = number(v, precision < 0 ? 2 : precision, true); break;
        case 'f': piece = number(v, precision < 0 ? 2 : precision, false); break;
        case 'd': {
            // Integers are used exactly; other types are first rounded to the nearest whole
            // number, halves away from zero.
            const qint64 x = v.type() == Value::Type::Int ? v.toInt()
                                                          : wholeNumber(std::round(v.toDouble()));
            QString digits =
                    QString::number(x < 0 ? 0 - static_cast<quint64>(x) : static_cast<quint64>(x));
            // Precision is a minimum count of digits and does not include the sign: -7 under
            // "%.3d" gives "-007".
            if (precision > 0 && digits.size() < precision)
                digits = digits.rightJustified(precision, QLatin1Char('0'));
            piece = (x < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'g': {
            QString s =
                    QString::number(v.toDouble(), 'g', precision < 0 ? 15 : std::max(precision, 1));
            piece = s.replace(QLatin1Char('.'), QLatin1Char(','));
            break;
        }
        case 'e': {
            // Precision counts significant digits here, but QString::number expects decimals for
            // 'E', hence the minus one: "%.3e" prints 1234.5 as "1,23E+03".
            QString s = QString::number(v.toDouble(), 'E',
                                        (precision < 0 ? 15 : std::max(precision, 1)) - 1);
            piece = s.replace(QLatin1Char('.'), QLatin1Char(','));
            break;
        }
        case 'x': piece = QString::number(v.toInt(), 16).toUpper(); break;
        // For text, precision is a maximum length: "%.3s" keeps the first three characters.
        case 's': piece = precision >= 0 ? v.toText().left(precision) : v.toText(); break;
        default: piece = fmt.mid(i, j - i + 1); break;
        }
        // Width is a minimum and cuts nothing. 1234.5 under "%10.2n" is "1.234,50", eight
        // characters, and gets two blanks in front, or behind when a minus follows the percent
        // sign.
        if (width > 0 && piece.size() < width)
            piece = leftJustify ? piece.leftJustified(width, QLatin1Char(' '))
                                : piece.rightJustified(width, QLatin1Char(' '));
        out += piece;
        // Stops on the specifier's letter; the loop's own increment steps past it.
        i = j;
    }
    return out;
}

// Works in three passes: split the pattern into sections, count the placeholders of the chosen
// section, then fit the digits of plainDigits to those counts. "#,##0.00" gives one required whole
// digit, two required decimals and grouping, so 1234.5 prints as "1.234,50".
QString picture(const QString& pattern, const Value& v) {
    // Sections separated by unquoted semicolons.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : pattern) {
            if (!quote.isNull()) {
                // Quotes stay in the section text because the second pass needs them to recognise
                // literals; here they just protect semicolons.
                cur += c;
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                cur += c;
                continue;
            }
            if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
                continue;
            }
            cur += c;
        }
        // The last section has no semicolon after it. Adding it unconditionally also guarantees
        // that sections[0] exists for an empty pattern.
        sections << cur;
    }
    const double dv = v.toDouble();
    const bool isMoney = v.type() == Value::Type::Money || v.type() == Value::Type::Int;
    // Integers and money take their sign from the exact stored number, not from the double. The
    // section is chosen before rounding, so a tiny negative uses the negative section even if its
    // digits come out as zero.
    const int sign = v.type() == Value::Type::Int ? (v.toInt() > 0) - (v.toInt() < 0)
                     : v.type() == Value::Type::Money
                             ? (v.toMoney().raw() > 0) - (v.toMoney().raw() < 0)
                             : (dv > 0) - (dv < 0);
    const bool negative = sign < 0;
    // NaN fails both comparisons and would otherwise count as zero.
    const bool zero = sign == 0 && !std::isnan(dv);
    // The first section serves positive values and stands in for a missing or empty section.
    QString sec = sections[0];
    bool signInSection = false;
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        sec = sections[2];
    else if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        sec = sections[1];
        // The negative section supplies its own mark, so no minus is added later: -5 under
        // "0.00;(0.00)" prints "(5,00)".
        signInSection = true;
    }

    // Read the section: literals before and after the digit placeholders.
    QString prefix, suffix;
    // Zeros are required digits and hashes are optional ones. A hash before the point is not
    // counted, since it asks for no digit.
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool grouping = false, inFraction = false, seenDigit = false, percent = false;
    QChar quote;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!suffix.isEmpty() &&
                seenDigit) { /* digits after a literal: keep reading the number */
            }
            seenDigit = true;
            if (inFraction) {
                if (c == QLatin1Char('0'))
                    ++fracZeros;
                else
                    ++fracHashes;
            } else if (c == QLatin1Char('0'))
                ++intZeros;
            continue;
        }
        // A point starts the fraction after a placeholder or directly before one, so ".00" works
        // while the point in "N. 0" stays literal.
        if (c == QLatin1Char('.') && !inFraction &&
            (seenDigit || (i + 1 < sec.size() &&
                           (sec[i + 1] == QLatin1Char('0') || sec[i + 1] == QLatin1Char('#'))))) {
            inFraction = true;
            seenDigit = true;
            continue;
        }
        // The comma's position does not matter: "#,0" groups by thousands just as "#,##0" does.
        if (c == QLatin1Char(',') && !inFraction) {
            grouping = true;
            continue;
        }
        // An unquoted percent sign is printed and also multiplies the value by 100; a quoted one
        // was handled above and is text alone.
        if (c == QLatin1Char('%')) percent = true;
        (seenDigit ? suffix : prefix) += c;
    }
    if (!seenDigit) return prefix; // a section of literals only, such as "zero"
    const int maxDec = fracZeros + fracHashes;
    // Both counts become string lengths below, so they are limited before the digits are built.
    if (intZeros > kMaxFormatWidth || maxDec > kMaxFormatWidth)
        throw ReportError(QStringLiteral("format \"%1\" asks for more than %2 digits")
                                  .arg(pattern)
                                  .arg(kMaxFormatWidth));
    // The multiplication stays within the value's own type, so integers and money do not lose
    // digits through a double.
    Value scaled = v;
    if (percent) {
        qint64 hundredfold = 0;
        if (v.type() == Value::Type::Int) {
            if (__builtin_mul_overflow(v.toInt(), qint64(100), &hundredfold))
                throw ReportError(QStringLiteral("integer overflow: %1 * 100").arg(v.toInt()));
            scaled = Value(hundredfold);
        } else if (isMoney)
            scaled = Value(v.toMoney() * static_cast<int64_t>(100));
        else
            scaled = Value(dv * 100.0);
    }
    bool neg = false;
    QString plain = plainDigits(scaled, maxDec, neg);
    qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? plain : plain.left(dot);
    // Optional decimals vanish when they are zero: 1.5 under "0.0##" is first "1.500", then keeps
    // just the 5.
    QString fp = dot < 0 ? QString() : plain.mid(dot + 1);
    while (fp.size() > fracZeros && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    // Without a required whole digit a lone zero is dropped, so 0.5 under "#.00" prints ",50".
    if (ip == QLatin1String("0") && intZeros == 0) ip.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 12 under "0,000"
    // becomes "0012", then "0.012".
    if (ip.size() < intZeros) ip = ip.rightJustified(intZeros, QLatin1Char('0'));
    if (grouping) ip = groupThousands(ip);
    QString body = ip;
    if (!fp.isEmpty()) body += QLatin1Char(',') + fp;
    // Zero under "#" has lost all its digits by now and would print as nothing.
    if (body.isEmpty()) body = QStringLiteral("0");
    const bool showMinus = neg && !signInSection;
    // The minus precedes the literal prefix: -5 under "R$ 0.00" gives "-R$ 5,00".
    return (showMinus ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

// Consumes the pattern in runs of one letter, the run's length choosing the form; an invalid date
// gives an empty text.
QString dateTime(const QString& pattern, const QDateTime& dt) {
    if (!dt.isValid()) return {};
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    const QString p = pattern;
    const qsizetype n = p.size();
    // Decides what "m" means: an hour sets it, and one or two m's that follow are minutes.
    // Separators leave it set, so "hh:mm" prints minutes and "dd/mm" the month.
    bool afterHour = false;
    // Must be known before the scan, since the hour is normally printed before the am/pm mark is
    // reached.
    bool twelveHour = p.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                      p.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && p[j].toLower() == c) ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote makes the rest of the pattern literal.
            const qsizetype end = p.indexOf(c, i + 1);
            if (end < 0) {
                out += p.mid(i + 1);
                break;
            }
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Tested before the letter switch, which would copy the "a" and read the "m" as a month.
        if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const qsizetype k = run(i, lc);
        switch (lc.unicode()) {
        case 'd':
            afterHour = false;
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
            else if (k == 3)
                out += QString::fromUtf8(kDaysShort[d.dayOfWeek() - 1]);
            else if (k == 4)
                out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]);
            else if (k == 5)
                out += d.toString(QStringLiteral("dd/MM/yyyy"));
            else
                out += QString::number(d.day()) + QStringLiteral(" de ") +
                       QString::fromUtf8(kMonths[d.month() - 1]) + QStringLiteral(" de ") +
                       QString::number(d.year());
            i += k;
            continue;
        case 'm':
            // Three or more m's stay a month name even after an hour.
            if (afterHour && k <= 2) {
                out += k == 1 ? QString::number(t.minute())
                              : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
                afterHour = false;
            } else if (k == 1)
                out += QString::number(d.month());
            else if (k == 2)
                out += QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
            else if (k == 3)
                out += QString::fromUtf8(kMonthsShort[d.month() - 1]);
            else
                out += QString::fromUtf8(kMonths[d.month() - 1]);
            i += k;
            continue;
        case 'y':
            afterHour = false;
            if (k <= 2)
                out += QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'));
            else
                out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            i += k;
            continue;
        case 'h': {
            int h = t.hour();
            if (twelveHour) {
                // On the twelve-hour clock 0 and 12 both print as 12, and 13 as 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += k == 1 ? QString::number(h)
                          : QString::number(h).rightJustified(2, QLatin1Char('0'));
            afterHour = true;
            i += k;
            continue;
        }
        case 'n':
            out += k == 1 ? QString::number(t.minute())
                          : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
            afterHour = false;
            i += k;
            continue;
        case 's':
            out += k == 1 ? QString::number(t.second())
                          : QString::number(t.second()).rightJustified(2, QLatin1Char('0'));
            afterHour = false;
            i += k;
            continue;
        case 'z':
            out += k < 3 ? QString::number(t.msec())
                         : QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
            i += k;
            continue;
        case 't':
            out += t.toString(k == 1 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
            i += k;
            continue;
        case 'c':
            out += d.toString(QStringLiteral("dd/MM/yyyy"));
            // Midnight counts as a date without a time, so just the date is printed.
            if (t != QTime(0, 0)) out += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
            i += k;
            continue;
        default:
            // Separators and unknown letters are copied one at a time without touching afterHour.
            out += c;
            ++i;
            continue;
        }
    }
    return out;
}

// A single unquoted digit placeholder rules out a date: "0.00 cm" contains date letters but
// remains a number picture.
bool isDatePattern(const QString& pattern) {
    QChar quote;
    bool dateLetters = false, digitPlaceholders = false;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
            l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s') ||
            l == QLatin1Char('t') || l == QLatin1Char('c'))
            dateLetters = true;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) digitPlaceholders = true;
    }
    return dateLetters && !digitPlaceholders;
}

// The order of the tests matters: "%d" also contains a date letter, so printf specifiers must be
// recognised before date patterns.
QString display(const Value& v, const QString& fmt) {
    if (v.isNull()) return {};
    if (fmt.isEmpty()) return v.toText();
    // A percent sign without a specifier letter, as in "##0%", does not match and goes on to
    // picture.
    static const QRegularExpression printfSpec(
            QStringLiteral("%-?\\d*(\\.\\d*)?[mnfdgesxMNFDGESX]"));
    if (printfSpec.match(fmt).hasMatch()) return printfStyle(fmt, v);
    if (isDatePattern(fmt)) {
        if (v.isDateLike() || v.isText() || v.isNumeric()) {
            // Texts and numbers are tried as dates too; if no valid date results, the plain text
            // is shown.
            const QDateTime dt = v.toDateTime();
            if (dt.isValid()) return dateTime(fmt, dt);
        }
        return v.toText();
    }
    if (v.isText()) {
        // A number picture over a text column: format it when the text is a number.
        bool ok = false;
        v.toText().trimmed().toDouble(&ok);
        // Text that is not a number ignores the picture: "abc" under "0.00" stays "abc".
        if (!ok) return v.toText();
    }
    return picture(fmt, v);
}

} // namespace report::format
