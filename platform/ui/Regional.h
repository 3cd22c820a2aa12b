#pragma once
// Numbers, dates and times as the shops write them (Brazilian Portuguese:
// decimal comma, thousands point, day/month/year), whatever the locale of the
// machine the program runs on.
#include <QDateTime>
#include <QString>

class Currency;

namespace regional {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';

// The value with exactly `decimals` decimals, halves away from zero, no
// grouping ("############0.00"). A value that rounds to zero has no sign.
QString formatFixed(double value, int decimals, QChar decimalSeparator = DecimalSeparator);
// The same with thousands points ("#,##0.00").
QString formatGrouped(double value, int decimals);
// The shortest text that reads back as the value, up to 15 significant digits,
// decimal comma; a whole number has no decimals (the general float format).
QString formatGeneral(double value);

// A floating number: optional blanks around it, an optional sign, digits with
// at most one decimal comma, an optional exponent (E, sign, digits). Thousands
// points are not accepted.
bool parseFloat(const QString& text, double& value);
// A 32-bit integer: leading blanks, an optional sign, decimal digits or a
// hexadecimal number written "$1F" or "0x1F"; nothing after it.
bool parseInt(const QString& text, int& value);
// An amount typed the Brazilian way ("500,5", "1.234,56") or written with a
// decimal point and no grouping ("1234.56"); false when it is no amount or
// beyond the range.
bool parseMoney(const QString& text, Currency& value);

// A date with an optional time: "dd/mm/yyyy", "d/m/yy", "dd/mm" (this year),
// followed by "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz"; or a time alone (on
// 30/12/1899, the day the original's dates count from).
bool parseDateTime(const QString& text, QDateTime& value);
// A time alone: "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz".
bool parseTime(const QString& text, QTime& value);
// The day time-only values fall on.
QDate zeroDate();
// "dd/MM/yyyy", followed by " HH:mm:ss" when the time is not midnight.
QString formatDateTime(const QDateTime& value);

// Installs Qt's own Brazilian Portuguese texts (the buttons and labels of its
// standard dialogs: files, printing, colours); false when the translation
// files are missing.
bool instalaTraducoesQt();

} // namespace regional
