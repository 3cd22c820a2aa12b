#include "Regional.h"
#include "platform/db/Currency.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace regional {

namespace {

// "-0,00" reads as a sign on nothing: a value that rounds to zero loses it.
QString dropNegativeZero(QString s) {
    if (s.startsWith(u'-')) {
        bool allZero = true;
        for (qsizetype i = 1; i < s.size(); ++i)
            if (s[i].isDigit() && s[i] != u'0') {
                allZero = false;
                break;
            }
        if (allZero) s.remove(0, 1);
    }
    return s;
}

} // namespace

QString formatFixed(double value, int decimals, QChar decimalSeparator) {
    if (!std::isfinite(value)) return QString::number(value);
    // Qt's fixed conversion rounds the exact binary value, halves away from zero.
    QString s = dropNegativeZero(QString::number(value, 'f', qMax(0, decimals)));
    if (decimalSeparator != u'.') s.replace(u'.', decimalSeparator);
    return s;
}

QString formatGrouped(double value, int decimals) {
    QString s = formatFixed(value, decimals, u'.');
    const bool neg = s.startsWith(u'-');
    if (neg) s.remove(0, 1);
    const qsizetype dot = s.indexOf(u'.');
    QString ip = dot < 0 ? s : s.left(dot);
    const QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    for (qsizetype i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, ThousandSeparator);
    QString out = neg ? QStringLiteral("-") + ip : ip;
    if (!fp.isEmpty()) out += DecimalSeparator + fp;
    return out;
}

QString formatGeneral(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // Exponent written "E15" / "E-7", as the desktop shows it.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'-') || exp.startsWith(u'+')) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(u'0')) exp.remove(0, 1);
        s = mant + QStringLiteral("E") + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    s.replace(u'.', DecimalSeparator);
    return s;
}

bool parseFloat(const QString& text, double& value) {
    static const QRegularExpression re(
            QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    QString c = t;
    c.replace(u',', u'.');
    if (c.startsWith(u'.') || c.startsWith(QStringLiteral("+.")) ||
        c.startsWith(QStringLiteral("-.")))
        c.insert(c.indexOf(u'.'), u'0');
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseMoney(const QString& text, Currency& value) {
    QString t = text.trimmed();
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    try {
        return Currency::parse(t, value);
    } catch (const CurrencyError&) {
        return false;
    }
}

bool parseInt(const QString& text, int& value) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        neg = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty()) return false;
    for (QChar ch : digits) {
        const bool ok = hex ? (ch.isDigit() || (ch.toLower() >= u'a' && ch.toLower() <= u'f'))
                            : (ch >= u'0' && ch <= u'9');
        if (!ok) return false;
    }
    bool ok = false;
    const qulonglong mag = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok) return false;
    if (hex) {
        // A hexadecimal number is a bit pattern of 32 bits.
        if (mag > 0xFFFFFFFFull) return false;
        qint64 v = static_cast<qint32>(static_cast<quint32>(mag));
        value = static_cast<int>(neg ? -v : v);
        return true;
    }
    const qint64 v = neg ? -static_cast<qint64>(mag) : static_cast<qint64>(mag);
    if (mag > 2147483648ull || v > std::numeric_limits<int>::max() ||
        v < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(v);
    return true;
}

QDate zeroDate() { return QDate(1899, 12, 30); }

bool parseTime(const QString& text, QTime& value) {
    static const QRegularExpression re(
            QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3}))?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const int z = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, u'0').toInt();
    if (h > 23 || n > 59 || s > 59) return false;
    value = QTime(h, n, s, z);
    return value.isValid();
}

bool parseDateTime(const QString& text, QDateTime& value) {
    static const QRegularExpression re(
            QStringLiteral("^(\\d{1,2})/(\\d{1,2})(?:/(\\d{1,4}))?(?:\\s+(.+))?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch()) {
        QTime tm;
        if (!parseTime(t, tm)) return false;
        value = QDateTime(zeroDate(), tm);
        return true;
    }
    const int d = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    int y;
    const QDate today = QDate::currentDate();
    if (m.captured(3).isEmpty()) {
        y = today.year();
    } else {
        y = m.captured(3).toInt();
        if (m.captured(3).size() <= 2) {
            // Two-digit years fall within the fifty years around today.
            const int base = today.year() - 50;
            y += base / 100 * 100;
            if (y < base) y += 100;
        }
    }
    const QDate date(y, mo, d);
    if (!date.isValid()) return false;
    QTime tm(0, 0);
    if (!m.captured(4).isEmpty() && !parseTime(m.captured(4), tm)) return false;
    value = QDateTime(date, tm);
    return true;
}

QString formatDateTime(const QDateTime& value) {
    QString s = value.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (value.time() != QTime(0, 0)) s += value.time().toString(QStringLiteral(" HH:mm:ss"));
    return s;
}

} // namespace regional

namespace regional {

bool instalaTraducoesQt() {
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace regional
