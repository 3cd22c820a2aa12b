/*
 * Builds JSON values as a tree and writes them out as compact UTF-8 bytes. Scalars become their
 * final text when created, while objects and lists hold child values in the order they were added.
 * compacto hands an empty buffer to escreve, which walks the tree and recurses into members and
 * items. Keys and text values both go through TextoJson, so they are escaped alike.
 */
#include "Json.h"

namespace enotas {

Json Json::objeto() {
    Json j;
    j.m_tipo = Tipo::Objeto;
    return j;
}
Json Json::lista() {
    Json j;
    j.m_tipo = Tipo::Lista;
    return j;
}
Json Json::texto(const QString& valor) {
    Json j;
    j.m_literal = TextoJson(valor);
    return j;
}
Json Json::inteiro(qint64 valor) {
    Json j;
    j.m_literal = QByteArray::number(valor);
    return j;
}
Json Json::booleano(bool valor) {
    Json j;
    j.m_literal = valor ? "true" : "false";
    return j;
}
Json Json::numero(Currency valor, int casas) {
    Json j;
    j.m_literal = DecimalSemZeros(valor, casas).toLatin1();
    return j;
}

Json& Json::add(const QString& chave, const Json& valor) {
    // Precondition for the caller: Qt drops this check in builds without asserts, and escreve
    // reads m_membros only for an object. A repeated key is not merged; both pairs are written.
    Q_ASSERT(m_tipo == Tipo::Objeto);
    m_membros.append({chave, valor});
    return *this;
}

Json& Json::append(const Json& valor) {
    Q_ASSERT(m_tipo == Tipo::Lista);
    m_itens.append(valor);
    return *this;
}

QByteArray Json::compacto() const {
    QByteArray s;
    escreve(s);
    return s;
}

void Json::escreve(QByteArray& s) const {
    switch (m_tipo) {
    case Tipo::Literal: s += m_literal; break;
    case Tipo::Objeto:
        s += '{';
        for (qsizetype i = 0; i < m_membros.size(); ++i) {
            if (i) s += ',';
            s += TextoJson(m_membros[i].first);
            s += ':';
            m_membros[i].second.escreve(s);
        }
        s += '}';
        break;
    case Tipo::Lista:
        s += '[';
        for (qsizetype i = 0; i < m_itens.size(); ++i) {
            if (i) s += ',';
            m_itens[i].escreve(s);
        }
        s += ']';
        break;
    }
}

QString DecimalSemZeros(Currency valor, int casas) {
    QString t = valor.toPlainString(casas);
    // Zeros are cut only after a point, so "40" keeps its zero. "12.50" becomes "12.5", and
    // "40.00" becomes "40." and then "40".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative rounded to "-0.00" is cut to "-0" above; the sign is dropped here.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

QByteArray TextoJson(const QString& valor) {
    QByteArray s;
    s.reserve(valor.size() + 2);
    s += '"';
    const QByteArray utf8 = valor.toUtf8();
    for (const char ch : utf8) {
        // UTF-8 bytes above 0x7F are negative where char is signed and would pass the control test
        // below; unsigned, they are copied as they are.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        case '\b': s += "\\b"; break;
        case '\f': s += "\\f"; break;
        default:
            if (c < 0x20)
                s += "\\u00" + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                s += ch;
        }
    }
    s += '"';
    return s;
}

} // namespace enotas
