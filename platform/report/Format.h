#pragma once
// Display formats of report texts, always in the Brazilian convention
// (decimal comma, thousands point, "R$ ", dd/mm/yyyy, Portuguese month and day
// names) whatever the machine's locale says.
#include "Value.h"

#include <QString>

namespace report::format {

// A format asks for at most this many characters of width and this many
// decimals (or digit places of a picture); more is a ReportError, so a
// hostile format cannot make a text of gigabytes.
constexpr int kMaxFormatWidth = 255;

// "1234567" -> "1.234.567".
QString groupThousands(const QString& digits);

// A number with a fixed count of decimals, comma decimal, optional grouping.
// Money values are rounded in fixed point (half away from zero).
QString number(const Value& v, int decimals, bool grouping);

// printf-like formats of the desktop: "%2.2m" money ("R$ 1.234,50"), "%2.2n"
// grouped number, "%f" fixed, "%d" integer, "%g" general, "%e" scientific,
// "%s" text, "%x" hexadecimal, "%%" a percent sign; text around the
// specifiers is kept and every specifier formats the same value.
QString printfStyle(const QString& fmt, const Value& v);

// Picture formats: "#,##0.00", "0.00", "##0%", sections "pos;neg;zero",
// quoted literals.
QString picture(const QString& pattern, const Value& v);

// Date and time formats: d dd ddd dddd ddddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm, quoted
// literals. Letters are case-insensitive ("dd/MM/yyyy hh:mm" is understood).
QString dateTime(const QString& pattern, const QDateTime& dt);

// Whether a format is a date and time pattern rather than a number picture.
bool isDatePattern(const QString& pattern);

// Picks the right formatter: empty -> the value's plain text; "%..." -> printf
// style; a date pattern -> date and time; otherwise a number picture. Null
// prints as an empty text under every format.
QString display(const Value& v, const QString& format);

} // namespace report::format
