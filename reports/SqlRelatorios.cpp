#include "SqlRelatorios.h"

using namespace Qt::StringLiterals;

namespace relatorios {

QString TextoDecimal(const db::Dialect& d, const QString& expr, int decimals) {
    if (d.isPostgres()) {
        QString picture = u"FM999999999999990"_s;
        if (decimals > 0) picture += u"."_s + QString(decimals, u'0');
        return u"to_char(CAST(%1 AS NUMERIC), '%2')"_s.arg(expr, picture);
    }
    // printf reads NULL as zero.
    return u"CASE WHEN %1 IS NULL THEN NULL ELSE printf('%.%2f', %1) END"_s.arg(expr).arg(decimals);
}

QString Idade(const db::Dialect& d, const QString& nascimento) {
    const QString hoje = d.today();
    // The years between the two, less one while this year's birthday is ahead.
    return u"(%1 - %2 - CASE WHEN %3 * 100 + %4 < %5 * 100 + %6 THEN 1 ELSE 0 END)"_s.arg(
            d.year(hoje), d.year(nascimento), d.month(hoje), d.day(hoje), d.month(nascimento),
            d.day(nascimento));
}

QString Telefone(const QString& funcao, const QString& coluna, const QString& ausente) {
    return u"COALESCE(NULLIF(RTRIM(%1(%2)), ''), '%3')"_s.arg(funcao, coluna, ausente);
}

QString Telefones(const QString& p, const QString& ausente) {
    return Telefone(u"formatarCelular"_s, p + u".cdTelefoneC1"_s, ausente) + u" || ' | ' || "_s +
           Telefone(u"formatarCelular"_s, p + u".cdTelefoneC2"_s, ausente) + u" || ' | ' || "_s +
           Telefone(u"formatarTelefoneFixo"_s, p + u".cdTelefoneFixo"_s, ausente);
}

QString Percentual(const db::Dialect& d, const QString& parte, const QString& total) {
    // 100.0: SQLite keeps whole amounts as integers and would divide them as such.
    const QString razao = u"(%1) * 100.0 / NULLIF(%2, 0)"_s.arg(parte, total);
    if (d.isPostgres()) return u"CAST(%1 AS NUMERIC(9,2))"_s.arg(razao);
    return u"ROUND(%1, 2)"_s.arg(razao);
}

} // namespace relatorios

namespace relatorios {

QString InteiroSeDigitos(const db::Dialect& d, const QString& coluna) {
    // Up to 18 digits fit a BIGINT.
    const QString digitos =
            d.isPostgres()
                    ? u"%1 ~ '^[0-9]{1,18}$'"_s.arg(coluna)
                    : u"(%1 <> '' AND length(%1) <= 18 AND %1 NOT GLOB '*[^0-9]*')"_s.arg(coluna);
    return u"CASE WHEN %1 THEN CAST(%2 AS BIGINT) END"_s.arg(digitos, coluna);
}

} // namespace relatorios
