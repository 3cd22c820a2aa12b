#include "SqlFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <algorithm>
#include <mutex>

namespace database {

namespace {
QString mask(const QString& digits, const QString& pattern) {
    // pattern uses '9' for a digit
    QString out;
    int i = 0;
    for (QChar p : pattern) {
        if (p == QLatin1Char('9'))
            out += digits.at(i++);
        else
            out += p;
    }
    return out;
}
} // namespace

QString formatarCNPJ(const QString& c) {
    return c.size() == 14 ? mask(c, QStringLiteral("99.999.999/9999-99")) : c;
}

QString formatarCPF(const QString& c) {
    // A person's document is either one: 11 digits are a CPF; 12 digits or
    // upper-case letters (an alphanumeric CNPJ) and 2 digits are a CNPJ.
    const auto digito = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
    const bool soDigitos = std::all_of(c.cbegin(), c.cend(), digito);
    if (c.size() == 11 && soDigitos) return mask(c, QStringLiteral("999.999.999-99"));
    bool cnpj = c.size() == 14;
    for (qsizetype i = 0; cnpj && i < c.size(); ++i)
        cnpj = digito(c[i]) || (i < 12 && c[i] >= QLatin1Char('A') && c[i] <= QLatin1Char('Z'));
    if (cnpj) return mask(c, QStringLiteral("99.999.999/9999-99"));
    return c;
}

QString formatarCelular(const QString& c) {
    const bool soDigitos = std::all_of(c.cbegin(), c.cend(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
    if (soDigitos && c.size() == 11) return mask(c, QStringLiteral("(99) 99999-9999"));
    if (soDigitos && c.size() == 10) return mask(c, QStringLiteral("(99) 9999-9999"));
    return c;
}

QString formatarTelefoneFixo(const QString& c) {
    const bool soDigitos = std::all_of(c.cbegin(), c.cend(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
    return soDigitos && c.size() == 10 ? mask(c, QStringLiteral("(99) 9999-9999")) : c;
}

QString formatarCEP(const QString& c) {
    const bool soDigitos = std::all_of(c.cbegin(), c.cend(), [](QChar ch) {
        return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    });
    return soDigitos && c.size() == 8 ? mask(c, QStringLiteral("99999-999")) : c;
}

void registerSqlFunctions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // PostgreSQL has these as functions created by a migration.
        db::registerSqliteFunction(QStringLiteral("formatarCNPJ"), 1,
                                   [](const QVariantList& a) -> QVariant {
                                       if (a.value(0).isNull()) return {};
                                       return formatarCNPJ(a.value(0).toString());
                                   });
        db::registerSqliteFunction(QStringLiteral("formatarCPF"), 1,
                                   [](const QVariantList& a) -> QVariant {
                                       if (a.value(0).isNull()) return {};
                                       return formatarCPF(a.value(0).toString());
                                   });
        db::registerSqliteFunction(QStringLiteral("formatarCelular"), 1,
                                   [](const QVariantList& a) -> QVariant {
                                       if (a.value(0).isNull()) return {};
                                       return formatarCelular(a.value(0).toString());
                                   });
        // v x num / den rounded once to the cent, as Currency::mulDiv (and as
        // PostgreSQL's ivelo_mul_div over NUMERIC).
        db::registerSqliteFunction(
                QStringLiteral("ivelo_mul_div"), 3, [](const QVariantList& a) -> QVariant {
                    if (a.value(0).isNull() || a.value(1).isNull() || a.value(2).isNull())
                        return {};
                    const Currency den = Currency::fromVariant(a.value(2));
                    if (den == Currency()) return {};
                    return Currency::fromVariant(a.value(0))
                            .mulDiv(Currency::fromVariant(a.value(1)).raw(), den.raw())
                            .toDouble();
                });
        db::registerSqliteFunction(QStringLiteral("formatarTelefoneFixo"), 1,
                                   [](const QVariantList& a) -> QVariant {
                                       if (a.value(0).isNull()) return {};
                                       return formatarTelefoneFixo(a.value(0).toString());
                                   });
        db::registerSqliteFunction(QStringLiteral("formatarCEP"), 1,
                                   [](const QVariantList& a) -> QVariant {
                                       if (a.value(0).isNull()) return {};
                                       return formatarCEP(a.value(0).toString());
                                   });
    });
}

} // namespace database
