/*
 * Converts, checks and formats values: CPF, CNPJ and postal codes, numbers in words, money and
 * format strings, dates, variants as text, EAN-13 bars and a reversible text scrambler. The
 * methods keep no state between calls and mostly work on their arguments alone. Only the checks
 * that show a message and the methods that need the server's clock go through geral(). Parsing and
 * separators are left to the regional helpers, and a text that cannot be converted raises
 * EConvertError through convertError. Drawing the bars reads the application palette, so it needs
 * a running QApplication.
 */
#include "GeralFormatacao.h"
#include "Geral.h"
#include "platform/db/Exception.h"
#include "platform/ui/Regional.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <cmath>

// An unchecked downcast, valid only while this object is part of a TGeral.
TGeral& TGeralFormatacao::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralFormatacao::geral() const { return static_cast<const TGeral&>(*this); }

namespace {

// [[noreturn]] lets formatSpec end in this call without a return value of its own.
[[noreturn]] void convertError(const QString& message) {
    throw ivelo::Exception(message, QStringLiteral("EConvertError"));
}

// Tests for ASCII on purpose: QChar::isDigit also accepts digits of other scripts, and subtracting
// u'0' from those would give a wrong value.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Blanks and control characters off the ends.
QString trimRight(const QString& s) {
    // Cuts every character up to and including the blank, control characters too. A non-breaking
    // space stays, unlike with QString::trimmed.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= u' ') --n;
    return s.left(n);
}
QString trimBoth(const QString& s) {
    const QString r = trimRight(s);
    qsizetype i = 0;
    while (i < r.size() && r[i].unicode() <= u' ') ++i;
    return r.mid(i);
}

bool allSameCharacter(const QString& s) {
    // An empty text counts as all the same, and s[0] is read only inside the loop, when there is
    // at least one character.
    for (QChar c : s)
        if (c != s[0]) return false;
    return true;
}

// Mod-11 check digit with the given weights; below 2 gives 0.
int checkDigit(const QString& digits, const QList<int>& weights) {
    // digits must hold at least as many characters as there are weights. For 123456789 with the
    // weights 10 down to 2 the sum is 210, the remainder 1, and 11 - 1 = 10 becomes 0.
    int sum = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) sum += (digits[i].unicode() - u'0') * weights[i];
    // d lies between 1 and 11, so the two values that are not a single digit both turn into 0.
    const int d = 11 - sum % 11;
    return d > 9 ? 0 : d;
}

bool documentValid(const QString& doc, int length, const QList<int>& w1, const QList<int>& w2) {
    // The length comes first because the indexing below relies on it. Repeated digits are refused
    // separately because they can satisfy the check digits: eleven ones give 1 and 1.
    if (doc.size() != length || allSameCharacter(doc)) return false;
    for (QChar c : doc)
        if (!isAsciiDigit(c)) return false;
    const int d1 = checkDigit(doc, w1);
    // The second digit is computed over the calculated first digit, not the one in the text; the
    // comparison below then requires both to match.
    const int d2 = checkDigit(doc.left(length - 2) + QChar(u'0' + d1), w2);
    return doc[length - 2].unicode() - u'0' == d1 && doc[length - 1].unicode() - u'0' == d2;
}

// ------------------------------------------------------------- numbers in words

const QStringList Unidades{QString(),
                           QStringLiteral("um"),
                           QStringLiteral("dois"),
                           QStringLiteral("três"),
                           QStringLiteral("quatro"),
                           QStringLiteral("cinco"),
                           QStringLiteral("seis"),
                           QStringLiteral("sete"),
                           QStringLiteral("oito"),
                           QStringLiteral("nove"),
                           QStringLiteral("dez"),
                           QStringLiteral("onze"),
                           QStringLiteral("doze"),
                           QStringLiteral("treze"),
                           QStringLiteral("quatorze"),
                           QStringLiteral("quinze"),
                           QStringLiteral("dezesseis"),
                           QStringLiteral("dezessete"),
                           QStringLiteral("dezoito"),
                           QStringLiteral("dezenove")};
// The first two entries are empty because 1 to 19 come whole from Unidades.
const QStringList Dezenas{QString(),
                          QString(),
                          QStringLiteral("vinte"),
                          QStringLiteral("trinta"),
                          QStringLiteral("quarenta"),
                          QStringLiteral("cinquenta"),
                          QStringLiteral("sessenta"),
                          QStringLiteral("setenta"),
                          QStringLiteral("oitenta"),
                          QStringLiteral("noventa")};
// Entry 1 is "cento", the form used before a remainder; an exact 100 is "cem" and is handled by
// the functions that read this table.
const QStringList Centenas{QString(),
                           QStringLiteral("cento"),
                           QStringLiteral("duzentos"),
                           QStringLiteral("trezentos"),
                           QStringLiteral("quatrocentos"),
                           QStringLiteral("quinhentos"),
                           QStringLiteral("seiscentos"),
                           QStringLiteral("setecentos"),
                           QStringLiteral("oitocentos"),
                           QStringLiteral("novecentos")};
// Indexed by the position of the three-digit group: 0 for units, 1 for thousands, up to 4 for
// trillions. That makes 15 digits the most valorPorExtenso can name.
const QStringList EscalaSingular{QString(), QStringLiteral("mil"), QStringLiteral("milhão"),
                                 QStringLiteral("bilhão"), QStringLiteral("trilhão")};
const QStringList EscalaPlural{QString(), QStringLiteral("mil"), QStringLiteral("milhões"),
                               QStringLiteral("bilhões"), QStringLiteral("trilhões")};

// Empty parts are skipped so that no " e " is left hanging where a hundred, ten or unit is zero.
QString joinE(const QStringList& parts) {
    QStringList nonEmpty;
    for (const QString& p : parts)
        if (!p.isEmpty()) nonEmpty << p;
    return nonEmpty.join(QStringLiteral(" e "));
}

// 1..999 in words.
QString grupoPorExtenso(int n) {
    // 342 gives "trezentos" from 342 / 100, then "quarenta" and "dois" from the remainder 42,
    // joined as "trezentos e quarenta e dois". 0 gives an empty text.
    if (n == 100) return QStringLiteral("cem");
    QStringList w;
    if (n / 100) w << Centenas[n / 100];
    const int r = n % 100;
    if (r >= 1 && r <= 19) {
        w << Unidades[r];
    } else if (r) {
        w << Dezenas[r / 10];
        if (r % 10) w << Unidades[r % 10];
    }
    return joinE(w);
}

// The older tables: "dez" among the tens and "cinqüenta".
QString grupoExtensoAntigo(const QString& g) {
    // g must be exactly three digits, padded with zeros. "000" gives an empty text, by which
    // Extenso recognises a group to leave out.
    static const QStringList dezenas{QString(),
                                     QStringLiteral("dez"),
                                     QStringLiteral("vinte"),
                                     QStringLiteral("trinta"),
                                     QStringLiteral("quarenta"),
                                     QStringLiteral("cinqüenta"),
                                     QStringLiteral("sessenta"),
                                     QStringLiteral("setenta"),
                                     QStringLiteral("oitenta"),
                                     QStringLiteral("noventa")};
    const int c = g[0].unicode() - u'0';
    const int d = g[1].unicode() - u'0';
    const int u = g[2].unicode() - u'0';
    QString centena, dezena, unidade;
    if (c) centena = (c == 1 && d == 0 && u == 0) ? QStringLiteral("cem") : Centenas[c];
    // 11 to 19 are single words from Unidades, so "115" reads "cento e quinze"; a plain 10 goes
    // through dezenas instead.
    if (d == 1 && u != 0) {
        dezena = Unidades[10 + u];
    } else {
        if (d) dezena = dezenas[d];
        if (u) unidade = Unidades[u];
    }
    return joinE({centena, dezena, unidade});
}

// Joins two neighbouring groups; an empty one vanishes together with its separator.
QString juntaExtenso(const QString& a, const QString& b, bool virgula) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + (virgula ? QStringLiteral(", ") : QStringLiteral(" e ")) + b;
}

// ------------------------------------------------------------ format strings

QString formatSpec(QChar type, int precision, double v) {
    // A precision below 0 means the format gave none; the money, grouped and fixed types then use
    // two decimals.
    switch (type.toLower().unicode()) {
    case u'm': {
        // The amount is formatted without its sign so that the minus can go before "R$". It is
        // left out when the rounded text equals that of zero, as for -0.001.
        const QString n = regional::formatGrouped(std::abs(v), precision < 0 ? 2 : precision);
        const bool neg = v < 0 && n != regional::formatGrouped(0, precision < 0 ? 2 : precision);
        return (neg ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + n;
    }
    case u'n': return regional::formatGrouped(v, precision < 0 ? 2 : precision);
    case u'f': return regional::formatFixed(v, precision < 0 ? 2 : precision);
    case u'g': return regional::formatGeneral(v);
    case u'e': {
        // For this type the precision counts significant digits, including the one before the
        // point: 3 leaves two decimals, so 1234.5 becomes 1.23E+03 before the separator is
        // changed.
        QString s = QString::number(v, 'E', precision < 0 ? 14 : qMax(0, precision - 1));
        s.replace(u'.', regional::DecimalSeparator);
        return s;
    }
    default:
        convertError(
                QStringLiteral("Formato '%1' inválido ou incompatível com o argumento").arg(type));
    }
}

// A format string ("%n", "Total: %10.2m") applied to one floating value.
QString formatOne(const QString& f, double v) {
    QString out;
    // There is one value to place, so a second specifier raises an error.
    bool used = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] != u'%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // Reads the parts in the fixed order minus, width, point with precision, type letter, with
        // j running ahead of i.
        qsizetype j = i + 1;
        bool left = false;
        if (j < f.size() && f[j] == u'-') {
            left = true;
            ++j;
        }
        int width = 0;
        while (j < f.size() && isAsciiDigit(f[j])) width = width * 10 + (f[j++].unicode() - u'0');
        // -1 stands for no precision at all, while a point without digits, as in "%.m", means 0.
        int precision = -1;
        if (j < f.size() && f[j] == u'.') {
            ++j;
            precision = 0;
            while (j < f.size() && isAsciiDigit(f[j]))
                precision = precision * 10 + (f[j++].unicode() - u'0');
        }
        // Reached when the text ends inside a specifier, as "50%" does; a literal percent sign has
        // to be written "%%".
        if (j >= f.size() || used)
            convertError(
                    QStringLiteral("Formato '%1' inválido ou incompatível com o argumento").arg(f));
        QString s = formatSpec(f[j], precision, v);
        used = true;
        // The width only pads and does not cut: a result of 7 characters under width 10 gets three
        // blanks in front, or behind with the minus.
        if (s.size() < width) s = left ? s.leftJustified(width) : s.rightJustified(width);
        out += s;
        // Leaves i on the type letter, so the loop goes on with the character after it.
        i = j;
    }
    return out;
}

QString variantText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return regional::formatGeneral(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return regional::formatDateTime(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: break;
    }
    // Currency is not a built-in type, so it has no constant to use as a case label and is
    // compared by its meta type.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return regional::formatGeneral(v.value<Currency>().toDouble());
    return v.toString();
}

QString arrayElement(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>())
        return regional::formatGeneral(v.value<Currency>().toDouble());
    // A type that is not listed gives an empty text, but the element still keeps its place between
    // the bars.
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int: return QString::number(v.toInt());
    case QMetaType::Float:
    case QMetaType::Double: return regional::formatGeneral(v.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::Bool: return variantText(v);
    case QMetaType::QVariant: return variantText(v.value<QVariant>());
    case QMetaType::QString: return v.toString();
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    // An unsigned byte is shown as the character with that code, not as a number: 65 gives "A".
    case QMetaType::UChar: return QString(QChar(static_cast<char16_t>(v.value<uchar>())));
    // Calls back into VarArrayToStr, so a list within a list comes out as brackets inside
    // brackets.
    case QMetaType::QVariantList: return TGeralFormatacao::VarArrayToStr(v);
    default: return {};
    }
}

// ------------------------------------------------------------------------ EAN-13

const char* const ParidadeEAN[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
const char* const ConjuntoA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const ConjuntoB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
// Seven modules per digit, 1 for a bar. The three sets depend on each other, which helps to check
// an edit: each entry of C is the entry of A with its bits inverted, and each entry of B is the
// entry of C read backwards.
const char* const ConjuntoC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};

// Keeps the low eight bits only, so the scrambler gives back unchanged only characters up to
// U+00FF.
quint8 cipherByte(QChar c) { return static_cast<quint8>(c.unicode() & 0xFF); }

} // namespace

// -------------------------------------------------------------- null rule, text

QVariant TGeralFormatacao::IIF(bool Condicao, const QVariant& RetornoTrue,
                               const QVariant& RetornoFalse) {
    // A plain function call: both values are worked out before the choice, unlike with ?:, so
    // neither may depend on the condition for being valid.
    return Condicao ? RetornoTrue : RetornoFalse;
}

QVariant TGeralFormatacao::RetornaNulo(const QVariant& Valor) {
    if (Valor.isNull()) return {};
    // Handled before the switch because Currency has no built-in type constant.
    if (Valor.metaType() == QMetaType::fromType<Currency>())
        return RetornaNulo(Valor.value<Currency>());
    switch (Valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    // Signed whole numbers become null at zero and below, while floating values further down
    // become null only at zero: -5 gives null, -5.0 stays.
    case QMetaType::LongLong: return Valor.toLongLong() <= 0 ? QVariant() : Valor;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong: return Valor.toULongLong() == 0 ? QVariant() : Valor;
    case QMetaType::Double:
    case QMetaType::Float: return Valor.toDouble() == 0 ? QVariant() : Valor;
    case QMetaType::QString: {
        const QString t = trimBoth(Valor.toString());
        // A text that is kept comes back trimmed, not as it was passed in.
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case QMetaType::QByteArray: {
        // Bytes are read as UTF-8 and come back as a text, not as bytes.
        const QString t = trimBoth(QString::fromUtf8(Valor.toByteArray()));
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    // Other types, a false Boolean included, pass through unchanged.
    default: return Valor;
    }
}

QVariant TGeralFormatacao::RetornaNulo(Currency Valor) {
    return Valor.raw() == 0 ? QVariant() : Valor.toVariant();
}

QString TGeralFormatacao::RetornaColunaCSV(const QString& Texto, const QString& Separador,
                                           int Coluna) {
    QString t = Texto;
    // Coluna counts from 1. In "a;b;c" column 2 drops "a;" and the cut below leaves "b"; a number
    // past the last column stops here and gives "c".
    for (int i = 1; i < Coluna; ++i) {
        const qsizetype p = t.indexOf(Separador);
        if (p < 0) break;
        t = t.mid(p + Separador.size());
    }
    // An empty separator is found at position 0 and would cut everything away; with this test the
    // whole text comes back.
    const qsizetype p = Separador.isEmpty() ? -1 : t.indexOf(Separador);
    if (p >= 0) t = t.left(p);
    // Quotes are taken out only after the split, so they do not protect a separator that stands
    // between them.
    t.remove(u'"');
    return t;
}

QString TGeralFormatacao::CompletaString(const QString& texto, int Qtd, QChar Caractere,
                                         bool Direita) {
    // The result has exactly Qtd characters, or none when Qtd is not positive. Direita tells on
    // which side the filling goes: "7" to 3 places with '0' gives "007" when it is false.
    if (Qtd <= 0) return {};
    QString t = texto;
    if (t.size() < Qtd)
        t = Direita ? t.leftJustified(Qtd, Caractere) : t.rightJustified(Qtd, Caractere);
    // A text that is too long loses its end, whichever side would have been filled: "12345" to 3
    // places gives "123".
    return t.left(Qtd);
}

QColor TGeralFormatacao::IncColor(const QColor& MyColor, double Factor) {
    // The change is relative to each channel: a Factor of 0.5 takes 100 to 150 and 200 to 300,
    // which is held at 255. A negative factor darkens, and a channel at 0 stays 0.
    auto inc = [Factor](int c) {
        return static_cast<int>(qBound(0.0, std::nearbyint(c + c * Factor), 255.0));
    };
    return QColor(inc(MyColor.red()), inc(MyColor.green()), inc(MyColor.blue()));
}

QString TGeralFormatacao::RetornaNumeros(const QString& Texto) {
    QString out;
    for (QChar c : Texto)
        if (isAsciiDigit(c)) out += c;
    return out;
}

QString TGeralFormatacao::ApenasNumeros(const QString& Texto) {
    const QString d = RetornaNumeros(Texto);
    // A text without digits gives eleven zeros; otherwise the digits keep whatever length they
    // have.
    return d.isEmpty() ? QStringLiteral("00000000000") : d;
}

StringList TGeralFormatacao::SeparaString(const QString& Texto) {
    StringList out;
    QString run;
    for (QChar c : Texto) {
        if (isAsciiDigit(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            // A run ends at the first character that is not a digit, and further such characters
            // add nothing: "12/ab34" gives "12" and "34".
            out << run;
            run.clear();
        }
    }
    // A run that reaches the end of the text has no following character to close it.
    if (!run.isEmpty()) out << run;
    return out;
}

QString TGeralFormatacao::RemoveQuebraLinha(const QString& Texto) {
    QString t = Texto;
    // Line breaks are removed, not turned into blanks, so two lines without a blank between them
    // grow together.
    t.remove(u'\r');
    t.remove(u'\n');
    // A single pass: two blanks become one, four become two.
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return trimBoth(t);
}

QString TGeralFormatacao::RemoveZeros(const QString& S) {
    const QString t = trimRight(S);
    // Stops before the last character, so "000" gives "0" instead of nothing. Blanks among the
    // leading zeros go as well: "00 120" gives "120".
    qsizetype i = 0;
    while (i < t.size() - 1 && (t[i] == u'0' || t[i] == u' ')) ++i;
    return t.mid(i);
}

// --------------------------------------------------------------------- accents

QString TGeralFormatacao::RemoveAcento(const QString& Str) {
    // The two strings are read in parallel by position, so a letter added to one needs its plain
    // form at the same place in the other. Letters not listed stay as they are.
    static const QString com = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString sem = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString out = Str;
    for (QChar& c : out) {
        const qsizetype p = com.indexOf(c);
        if (p >= 0) c = sem[p];
    }
    return out;
}

QString TGeralFormatacao::TrocaCaracterEspecial(const QString& aTexto, bool aLimExt) {
    static const QList<std::pair<QString, QChar>> trocas{
            {QStringLiteral("áàãâä"), u'a'}, {QStringLiteral("ÁÀÃÂÄ"), u'A'},
            {QStringLiteral("éèê"), u'e'},   {QStringLiteral("ÊÉÈ"), u'E'},
            {QStringLiteral("íì"), u'i'},    {QStringLiteral("ÍÌ"), u'I'},
            {QStringLiteral("óòöõô"), u'o'}, {QStringLiteral("ÓÒÖÕÔ"), u'O'},
            {QStringLiteral("úùü"), u'u'},   {QStringLiteral("ÚÙÜ"), u'U'},
            {QStringLiteral("ç"), u'c'},     {QStringLiteral("Ç"), u'C'},
            {QStringLiteral("ñ"), u'n'},     {QStringLiteral("Ñ"), u'N'}};
    // The list ends in a blank, so the extended cleaning also joins words; point, hyphen and slash
    // are not in it. "São João, 10" becomes "SaoJoao10".
    static const QString removidos =
            QStringLiteral("<>!@#$%¨&*()_+={}[]?;:,|*\"~^´`¨æÆøØ£ƒªº¿®½¼ßµþýÝ ");
    QString t = aTexto;
    for (const auto& [letras, simples] : trocas)
        for (QChar c : letras) t.replace(c, simples);
    // Runs after the replacements, so accented letters are already plain and are kept.
    if (aLimExt)
        for (QChar c : removidos) t.remove(c);
    return t;
}

// ------------------------------------------------------------ documents, e-mail

bool TGeralFormatacao::ValidaCPF(const QString& cpf) {
    // Wants the eleven digits alone; a formatted CPF fails on its length, so its punctuation has
    // to be taken off first, for instance with RetornaNumeros.
    return documentValid(cpf, 11, {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool TGeralFormatacao::ValidaCNPJ(const QString& cnpj) {
    if (cnpj.size() != 14 || allSameCharacter(cnpj)) return false;
    // The registration part may hold upper-case letters (CNPJs given since
    // July 2026); the check digits stay digits. Each character counts its
    // code minus 48, so a digit counts itself and the rule is the numeric one.
    for (qsizetype i = 0; i < cnpj.size(); ++i) {
        const QChar c = cnpj[i];
        // Lower-case letters are refused, so typed text should go through LimpaCNPJ first. The
        // last two characters must be digits.
        if (!isAsciiDigit(c) && !(i < 12 && c >= u'A' && c <= u'Z')) return false;
    }
    // checkDigit subtracts the code of '0' from any character, so 'A' enters the sum as 17 without
    // special treatment.
    const int d1 = checkDigit(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    const int d2 =
            checkDigit(cnpj.left(12) + QChar(u'0' + d1), {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return cnpj[12].unicode() - u'0' == d1 && cnpj[13].unicode() - u'0' == d2;
}

QString TGeralFormatacao::LimpaCNPJ(const QString& texto) {
    QString out;
    for (QChar c : texto) {
        // Only ASCII letters and digits are kept, with the letters put in upper case. Length and
        // position are left for ValidaCNPJ to judge.
        if (isAsciiDigit(c))
            out += c;
        else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            out += c.toUpper();
    }
    return out;
}

bool TGeralFormatacao::VerificaCPF_CNPJ(const QString& cdCPFCNPJ, bool flPessoaFisica) {
    // Returns quietly when the number is valid; otherwise the user sees the message before the
    // caller gets false.
    if (flPessoaFisica ? ValidaCPF(cdCPFCNPJ) : ValidaCNPJ(cdCPFCNPJ)) return true;
    const QString doc = flPessoaFisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    geral().MSG_OK(doc + QStringLiteral(" informado não é válido.") + QChar(13) + QChar(13) +
                   QStringLiteral("Navegue até a 'Dados' e verifique o ") + doc +
                   QStringLiteral("."));
    return false;
}

bool TGeralFormatacao::VerificarCEP(const QString& cdCEP, bool flMsgErro) {
    // The postal-code ranges of the states (and the Federal District).
    static const QList<std::pair<int, int>> faixas{
            {1000000, 19999999},  {20000000, 28999999}, {29000000, 29999999}, {30000000, 39999999},
            {40000000, 48999999}, {49000000, 49999999}, {50000000, 56999999}, {57000000, 57999999},
            {58000000, 58999999}, {59000000, 59999999}, {60000000, 63999999}, {64000000, 64999999},
            {65000000, 65999999}, {66000000, 68899999}, {68900000, 68999999}, {69000000, 69299999},
            {69300000, 69399999}, {69400000, 69899999}, {69900000, 69999999}, {70000000, 73699999},
            {73700000, 76799999}, {76800000, 76999999}, {77000000, 77999999}, {78000000, 78899999},
            {79000000, 79999999}, {80000000, 87999999}, {88000000, 89999999}, {90000000, 99999999}};
    // Only these three signs are taken out, so a blank inside the text still makes the code
    // invalid.
    QString t = cdCEP;
    t.remove(u'.');
    t.remove(u'/');
    t.remove(u'-');
    bool valido = t.size() == 8;
    for (QChar c : t)
        if (!isAsciiDigit(c)) valido = false;
    if (valido) {
        // The leading zero is lost in the number: "01000-000" becomes 1000000, the lowest code
        // accepted, which is why the first range is written with seven digits. Eight digits also
        // fit easily in an int.
        const int n = t.toInt();
        valido = std::any_of(faixas.begin(), faixas.end(),
                             [n](const auto& f) { return n >= f.first && n <= f.second; });
    }
    // The message is optional, so a caller can test a code silently.
    if (!valido && flMsgErro)
        geral().MSG_OK(QStringLiteral("Verifique se o CEP informado é válido!"));
    return valido;
}

bool TGeralFormatacao::ValidaEmail(const QString& email) {
    static const QRegularExpression re(
            QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const auto m = re.match(email);
    // The whole text: "$" alone would also let a final line break through.
    return m.hasMatch() && m.capturedLength() == email.size();
}

QString TGeralFormatacao::FormataCPF(const QString& CPF) {
    // Cuts by position without checking anything. mid gives an empty text past the end, so a short
    // number still gets its signs: "123" becomes "123..-".
    return CPF.mid(0, 3) + u'.' + CPF.mid(3, 3) + u'.' + CPF.mid(6, 3) + u'-' + CPF.mid(9, 2);
}

QString TGeralFormatacao::FormataCNPJ(const QString& CNPJ) {
    // Letters are carried through unchanged; the fourteen characters must arrive without
    // punctuation.
    return CNPJ.mid(0, 2) + u'.' + CNPJ.mid(2, 3) + u'.' + CNPJ.mid(5, 3) + u'/' + CNPJ.mid(8, 4) +
           u'-' + CNPJ.mid(12, 2);
}

// ------------------------------------------------------------- numbers, money

double TGeralFormatacao::ConverteMoedaStr(const QString& valor) {
    QString t = valor;
    t.remove(QStringLiteral("R$"));
    // Points are taken as thousands separators and dropped, so the text must use the decimal
    // comma: "1.234,56" becomes "1234,56", but "1.5" would be read as 15.
    t.remove(u'.');
    // Only the sign goes and nothing is divided: "10%" gives 10.
    t.remove(u'%');
    double v;
    if (!regional::parseFloat(t, v))
        convertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(t));
    return v;
}

QString TGeralFormatacao::FormataMoeda(const QString& Formato, double vl) {
    QString s = formatOne(Formato, vl);
    // Must come before the decimal separator is replaced. With "." for thousands and "," for
    // decimals, "1.234,56" becomes "1234,56" and then "1234.56"; the other way round the new point
    // would be removed too. Literal text in Formato passes through the same two steps.
    s.remove(regional::ThousandSeparator);
    s.replace(regional::DecimalSeparator, u'.');
    return s;
}

QString TGeralFormatacao::FormataDecimal(double Valor, int CasasDecimais, QChar SeparadorDecimal) {
    return regional::formatFixed(Valor, CasasDecimais, SeparadorDecimal);
}

bool TGeralFormatacao::VerificaFloat(const QString& S) {
    double v;
    return regional::parseFloat(S, v);
}

bool TGeralFormatacao::VerificaInt(const QString& S) {
    int v;
    return regional::parseInt(S, v);
}

bool TGeralFormatacao::isNumerico(const QString& texto) { return VerificaInt(texto); }

QString TGeralFormatacao::valorPorExtenso(double vlr) {
    // Zero is handled apart because the loop below ends at once on "0" and would give an empty
    // text.
    if (vlr == 0) return QStringLiteral("zero");
    // Calls itself with the positive value, so the rest deals only with amounts above zero.
    if (vlr < 0) return QStringLiteral("menos ") + valorPorExtenso(-vlr);
    // Tested before the cast below, which would be undefined for a value that does not fit in 64
    // bits.
    if (vlr >= 1e15) return QStringLiteral("Erro: valor superior a 999 trilhões.");
    auto inteiro = static_cast<qint64>(std::trunc(vlr));
    auto centavos = static_cast<qint64>(std::nearbyint((vlr - static_cast<double>(inteiro)) * 100));
    if (centavos >= 100) {
        // 0.999 rounds up to a whole real.
        inteiro += 1;
        centavos -= 100;
    }
    QString S = QString::number(inteiro);
    if (S.size() > 15) return QStringLiteral("Erro: valor superior a 999 trilhões.");

    QString W;
    int g = 0;
    bool singular = false, plural = false;
    // Takes groups of three digits from the right, g being the group's position. "0" marks the
    // end; it cannot appear early, because a number written without leading zeros leaves a
    // non-zero first digit after each chop.
    while (S != QLatin1String("0")) {
        QString grupo;
        if (S.size() <= 3) {
            grupo = S;
            S = QStringLiteral("0");
        } else {
            grupo = S.right(3);
            S.chop(3);
        }
        const int n = grupo.toInt();
        if (n != 0) {
            QString palavras = grupoPorExtenso(n);
            if (n == 1) {
                // In the units group a 1 takes no scale word, only the singular of the currency;
                // in higher groups it takes the singular scale, as in "um milhão".
                if (g == 0)
                    singular = true;
                else
                    palavras += u' ' + EscalaSingular[g];
            } else if (g > 0) {
                palavras += u' ' + EscalaPlural[g];
            }
            // Each new group is a higher one, so it goes in front of the words gathered so far.
            W = W.isEmpty() ? palavras : palavras + QStringLiteral(", ") + W;
        }
        // Stays false when units and thousands are both zero, which is what later chooses " de
        // reais": 2000000 gives "dois milhões de reais", 2001000 gives "dois milhões, um mil
        // reais".
        if ((g == 0 || g == 1) && !W.isEmpty()) plural = true;
        ++g;
    }
    if (!W.isEmpty()) {
        if (singular)
            W += QStringLiteral(" real");
        else if (plural)
            W += QStringLiteral(" reais");
        else
            W += QStringLiteral(" de reais");
    }
    if (centavos != 0) {
        // Below one real W is still empty, so 0.5 reads just "cinquenta centavos".
        if (!W.isEmpty()) W += QStringLiteral(" e ");
        if (centavos == 1) {
            W += QStringLiteral("um centavo");
        } else {
            const int c = static_cast<int>(centavos);
            if (c <= 19)
                W += Unidades[c];
            else
                W += joinE({Dezenas[c / 10], c % 10 ? Unidades[c % 10] : QString()});
            W += QStringLiteral(" centavos");
        }
    }
    return W;
}

QString TGeralFormatacao::Extenso(double Valor, bool Moeda, int Tipo) {
    // Zero gives an empty text as money and "zero" otherwise.
    if (Valor == 0) return Moeda ? QString() : QStringLiteral("zero");
    // Twelve digits, the point and two decimals: 1234.5 becomes "000000001234.50", from which the
    // groups are cut by position. The amount must stay below a trillion, or the cuts would shift.
    // The sign is dropped and does not appear in the words.
    const QString f = regional::formatFixed(std::abs(Valor), 2, u'.').rightJustified(15, u'0');
    const QString bilhoes = f.mid(0, 3), milhoes = f.mid(3, 3), milhares = f.mid(6, 3),
                  unidades = f.mid(9, 3);
    // The zero in front makes the two decimals a three-digit group, the form grupoExtensoAntigo
    // needs.
    const QString cents = QStringLiteral("0") + f.mid(13, 2);

    QString B = grupoExtensoAntigo(bilhoes);
    if (!B.isEmpty())
        B += bilhoes == QLatin1String("001") ? QStringLiteral(" bilhão")
                                             : QStringLiteral(" bilhões");
    QString M = grupoExtensoAntigo(milhoes);
    if (!M.isEmpty())
        M += milhoes == QLatin1String("001") ? QStringLiteral(" milhão")
                                             : QStringLiteral(" milhões");
    QString T = grupoExtensoAntigo(milhares);
    if (!T.isEmpty()) T += QStringLiteral(" mil");
    const QString U = grupoExtensoAntigo(unidades);

    const QString e = QStringLiteral(" e ");
    // Two groups are joined by " e " unless one that is tested already contains it; then a comma
    // keeps the reading clear: 1100 gives "um mil e cem", 1234 gives "um mil, duzentos e trinta e
    // quatro".
    const QString TU = juntaExtenso(T, U, U.contains(e));
    const QString MTU = juntaExtenso(M, TU, M.contains(e) || TU.contains(e));
    QString r = juntaExtenso(B, MTU, B.contains(e) || MTU.contains(e));

    const bool dolar = Tipo != 0;
    if (Moeda) {
        const qint64 inteiro = static_cast<qint64>(std::trunc(std::abs(Valor)));
        // Whole millions and billions take "de" before the currency, as in "dois milhões de
        // reais".
        if (T.isEmpty() && U.isEmpty())
            r += dolar ? QStringLiteral(" de dolares americanos") : QStringLiteral(" de reais");
        else if (inteiro == 1)
            r += dolar ? QStringLiteral(" dolar americano") : QStringLiteral(" real");
        else
            r += dolar ? QStringLiteral(" dolares americanos") : QStringLiteral(" reais");
    }
    if (cents != QLatin1String("000")) {
        const QString sufixo =
                cents == QLatin1String("001")
                        ? (dolar ? QStringLiteral(" cent") : QStringLiteral(" centavo"))
                        : (dolar ? QStringLiteral(" cents") : QStringLiteral(" centavos"));
        const QString palavras = grupoExtensoAntigo(cents) + sufixo;
        // Below 1 the cents replace r altogether, which also drops the currency words added above.
        // Otherwise they follow it: 1234.5 in reais ends in "quatro reais e cinqüenta centavos".
        r = std::abs(Valor) > 1 ? r + e + palavras : palavras;
    }
    return r;
}

// ------------------------------------------------------------------ dates, times

bool TGeralFormatacao::ValidaData(const QVariant& Data, bool NuloEErrro) {
    // A value that is already a valid date needs no parsing; anything else is judged by its text.
    if ((Data.typeId() == QMetaType::QDate && Data.toDate().isValid()) ||
        (Data.typeId() == QMetaType::QDateTime && Data.toDateTime().isValid()))
        return true;
    const QString t = Data.toString();
    QDateTime d;
    if (regional::parseDateTime(t, d)) return true;
    // Accepts an empty date mask when NuloEErrro is false, looking only at the two places of the
    // day.
    return !NuloEErrro && t.left(2) == QLatin1String("  ");
}

bool TGeralFormatacao::ValidaDataImportacao(const QString& Data, bool NuloEErrro) {
    Q_UNUSED(NuloEErrro);
    // A bare whole number is refused before the date parser gets to see it.
    if (VerificaInt(Data)) return false;
    QDateTime d;
    return regional::parseDateTime(Data, d);
}

bool TGeralFormatacao::VerificaHora(const QString& Hora, bool NuloEErrro) {
    QTime t;
    if (regional::parseTime(Hora, t)) return true;
    // With NuloEErrro false an empty time mask passes; the places of hours and minutes must be
    // blank, while the separator between them is not looked at.
    return !NuloEErrro && Hora.mid(0, 2) == QLatin1String("  ") &&
           Hora.mid(3, 2) == QLatin1String("  ");
}

int TGeralFormatacao::MesEntreDatas(const QDateTime& DataInicial, const QDateTime& DataFinal) {
    // The dates are put in order first, so the arguments may come either way round and the result
    // is not negative.
    const QDate a = qMin(DataInicial, DataFinal).date();
    const QDate b = qMax(DataInicial, DataFinal).date();
    int meses = (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    // A month counts only once its day is reached: from 31 January to 28 February the difference
    // of 1 falls to 0.
    if (b.day() < a.day()) --meses;
    return meses;
}

int TGeralFormatacao::VerificaIdade(const QDate& dataNasc) {
    if (!dataNasc.isValid()) return 0;
    // Whole calendar years on the server's day, whatever its hour: a year is
    // complete on the birthday itself, and one born on 29 February completes
    // it on 1 March when the year has no 29 February.
    const QDate hoje = geral().DataServidor().date();
    // The plain difference of years is one too high until the birthday has come round in the
    // current year, which the test below corrects.
    int anos = hoje.year() - dataNasc.year();
    if (hoje.month() < dataNasc.month() ||
        (hoje.month() == dataNasc.month() && hoje.day() < dataNasc.day()))
        --anos;
    return anos;
}

QString TGeralFormatacao::FormataDataString(const QVariant& Data, int Dias, int Formato) {
    QDateTime d;
    if (Data.typeId() == QMetaType::QDate)
        d = QDateTime(Data.toDate(), QTime(0, 0));
    else if (Data.typeId() == QMetaType::QDateTime)
        d = Data.toDateTime();
    // Texts arrive here with d still invalid, as does a date variant that holds no valid date;
    // what cannot be read raises an error quoting the text.
    if (!d.isValid() && !regional::parseDateTime(Data.toString(), d))
        convertError(QStringLiteral("'%1' não é uma data e hora válida").arg(Data.toString()));
    d = d.addDays(Dias);
    // Dias may be negative and was applied before this. Formato 0 gives the ISO order, any other
    // value the Brazilian one.
    return d.toString(Formato != 0 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd"));
}

QString TGeralFormatacao::DateTimeToUTC(const QDateTime& Data, int offsetSeconds) {
    // Nothing is shifted: the time is written as it stands and the offset is only appended. -10800
    // seconds gives -3 and the ending "-03:00".
    const int horas = offsetSeconds / 3600;
    return Data.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offsetSeconds < 0 ? u'-' : u'+') +
           QString::number(std::abs(horas)).rightJustified(2, u'0') + QStringLiteral(":00");
}

QString TGeralFormatacao::DateTimeToUTC(const QDateTime& Data) {
    // The wall-clock time as given, with the offset the workstation has at that moment.
    const QDateTime local(Data.date(), Data.time());
    return DateTimeToUTC(Data, local.offsetFromUtc());
}

QString TGeralFormatacao::UTC() {
    const QDateTime agora = geral().DataServidor();
    // The clock is the server's, but the offset is the one the workstation's time zone has at that
    // date and time.
    const int offset = QDateTime(agora.date(), agora.time()).offsetFromUtc();
    // Works on the absolute minutes so that the sign is written once: -12600 seconds gives 210
    // minutes and "-03:30". A blank separates it from the time, which DateTimeToUTC does not add.
    const int minutos = std::abs(offset) / 60;
    return agora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + u' ' +
           (offset < 0 ? u'-' : u'+') + QString::number(minutos / 60).rightJustified(2, u'0') +
           u':' + QString::number(minutos % 60).rightJustified(2, u'0');
}

// ------------------------------------------------------------ variants to text

QString TGeralFormatacao::VarStrNull(const QVariant& V) {
    // Nulls become an empty text here, before the type is looked at.
    if (V.isNull() || !V.isValid()) return {};
    if (V.typeId() == QMetaType::QVariantList) return VarArrayToStr(V);
    return variantText(V);
}

QString TGeralFormatacao::VarArrayToStr(const QVariant& vArray) {
    QStringList parts;
    // A single value gets the brackets too: 5 gives "[5]", a list of 1 and "a" gives "[1|a]" and
    // an empty list "[]". Bars inside a text are not escaped.
    if (vArray.typeId() == QMetaType::QVariantList) {
        const QVariantList list = vArray.toList();
        for (const QVariant& e : list) parts << arrayElement(e);
    } else {
        parts << arrayElement(vArray);
    }
    return u'[' + parts.join(u'|') + u']';
}

// ----------------------------------------------------------------------- EAN-13

QString TGeralFormatacao::Digito(const QString& cdBarra) {
    const QString t = cdBarra.trimmed();
    int soma = 0;
    // The weights 1 and 3 alternate from the left, which suits the twelve digits before an EAN-13
    // check digit. 123456789012 gives the sum 92 and the digit 8.
    for (qsizetype i = 0; i < t.size(); ++i) soma += (t[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The remainder after the subtraction turns 10 into 0 when the sum is a multiple of ten.
    return QString::number(((10 - soma % 10) % 10 + 10) % 10);
}

void TGeralFormatacao::GeraBarrasEAN13(const QString& CodBarras, QImage& Imagem) {
    // A code of another length or with other characters leaves the image as it was, without an
    // error. The check digit itself is not compared; Digito calculates it.
    if (CodBarras.size() != 13) return;
    for (QChar c : CodBarras)
        if (!isAsciiDigit(c)) return;
    // Only a null image is created here. One passed in is drawn over at fixed pixel positions,
    // with the bars in columns 10 to 104, so it should be at least that wide.
    if (Imagem.isNull()) {
        Imagem = QImage(110, 40, QImage::Format_RGB32);
        Imagem.fill(Qt::white);
    }
    auto digito = [&CodBarras](int i) { return CodBarras[i].unicode() - u'0'; };
    // The modules add up to 95: 3 for the left guard, 42 for six digits, 5 for the centre, 42 for
    // six digits and 3 for the right guard.
    QString modulos = QStringLiteral("101");
    // The first digit has no bars of its own; it chooses which set each of the next six uses. A 7
    // picks "ABABAB", so they alternate between A and B.
    const char* paridade = ParidadeEAN[digito(0)];
    for (int i = 1; i <= 6; ++i)
        modulos +=
                QLatin1String(paridade[i - 1] == 'A' ? ConjuntoA[digito(i)] : ConjuntoB[digito(i)]);
    modulos += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i) modulos += QLatin1String(ConjuntoC[digito(i)]);
    modulos += QStringLiteral("101");

    const QColor fundo = QApplication::palette().color(QPalette::Button);
    {
        // The inner block ends the painter before the loop below reads and changes the image's
        // pixels.
        QPainter p(&Imagem);
        QFont f = p.font();
        f.setPointSize(8);
        p.setFont(f);
        p.setPen(Qt::black);
        p.setBackground(fundo);
        // The digits are painted on a box of the button colour, which the last loop turns into
        // white.
        p.setBackgroundMode(Qt::OpaqueMode);
        // drawText takes the baseline, so adding the ascent puts the top of the digits at row 28,
        // where the ordinary bars end.
        const int topo = 28 + p.fontMetrics().ascent();
        p.drawText(2, topo, CodBarras.left(1));
        p.drawText(16, topo, CodBarras.mid(1, 6));
        p.drawText(62, topo, CodBarras.mid(7, 6));
        for (int m = 0; m < modulos.size(); ++m) {
            const int n = m + 1;
            // Modules 1 to 3, 46 to 50 and 93 to 95 are the guards; they reach down to row 35,
            // between the groups of digits. Because the bars are drawn after the text, they cover
            // it where the two meet.
            const bool guarda = n <= 3 || (n >= 46 && n <= 50) || n >= 93;
            p.fillRect(10 + m, 0, 1, guarda ? 35 : 28, modulos[m] == u'1' ? Qt::black : Qt::white);
        }
    }
    // The comparison leaves out the alpha byte. It runs over the whole image, so pixels of this
    // colour in a picture passed in turn white as well.
    const QRgb alvo = fundo.rgb();
    for (int y = 0; y < Imagem.height(); ++y)
        for (int x = 0; x < Imagem.width(); ++x)
            if ((Imagem.pixel(x, y) & 0xFFFFFF) == (alvo & 0xFFFFFF))
                Imagem.setPixel(x, y, qRgb(255, 255, 255));
}

void TGeralFormatacao::GeraBarrasEAN13(const QString& CodBarras, QLabel* Imagem) {
    // A picture already in the label is drawn over. Without one the canvas is white and has the
    // label's size, and if that is empty the other overload makes its standard one.
    QImage img = Imagem->pixmap().isNull()
                         ? QImage()
                         : Imagem->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull() && Imagem->width() > 0 && Imagem->height() > 0) {
        img = QImage(Imagem->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    GeraBarrasEAN13(CodBarras, img);
    // Set even when the code was refused; the label then shows its earlier picture or the blank
    // canvas.
    Imagem->setPixmap(QPixmap::fromImage(img));
}

// -------------------------------------------------------------------- scrambler

QString TGeralFormatacao::EncryptSTR(const QString& InString, int StartKey, int MultKey,
                                     int AddKey) {
    QString out;
    // Unsigned on purpose: the multiplication below is meant to run past 32 bits, and only
    // unsigned arithmetic wraps with a defined result.
    auto key = static_cast<quint32>(StartKey);
    for (QChar c : InString) {
        // The character is combined with the second-lowest byte of the key. With StartKey 256 that
        // byte is 1, so 'a' (97) becomes 96. The output can hold any code from 0 to 255, control
        // characters included.
        const quint8 b = static_cast<quint8>(cipherByte(c) ^ static_cast<quint8>(key >> 8));
        out += QChar(static_cast<char16_t>(b));
        // The scrambled byte, not the original, feeds the next key: in the example with MultKey 1
        // and AddKey 1 it becomes 96 + 256 + 1 = 353.
        key = (b + key) * static_cast<quint32>(MultKey) + static_cast<quint32>(AddKey);
    }
    return out;
}

QString TGeralFormatacao::DecryptSTR(const QString& InString, int StartKey, int MultKey,
                                     int AddKey) {
    QString out;
    auto key = static_cast<quint32>(StartKey);
    for (QChar c : InString) {
        const quint8 b = cipherByte(c);
        out += QChar(static_cast<char16_t>(static_cast<quint8>(b ^ static_cast<quint8>(key >> 8))));
        // b is the incoming scrambled byte, the same one EncryptSTR used at this step, so both run
        // through identical keys: 96 gives back 97 and the key becomes 353 again. Using the
        // decoded byte here would break the text from the second character on. All three key
        // values must match those used to scramble.
        key = (b + key) * static_cast<quint32>(MultKey) + static_cast<quint32>(AddKey);
    }
    return out;
}
