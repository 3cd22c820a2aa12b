#include "SqlFunctions.h"
#include "platform/db/Connection.h"

#include <mutex>

namespace database {

namespace {
QString mask(const QString& digits, const QString& pattern) {
    // pattern uses '9' for a digit
    QString out;
    int i = 0;
    for (QChar p : pattern) {
        if (p == QLatin1Char('9')) out += digits.at(i++);
        else out += p;
    }
    return out;
}
} // namespace

QString formatarCNPJ(const QString& c) {
    return c.size() == 14 ? mask(c, QStringLiteral("99.999.999/9999-99")) : c;
}

QString formatarCPF(const QString& c) {
    return c.size() == 11 ? mask(c, QStringLiteral("999.999.999-99")) : c;
}

void registerSqlFunctions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // PostgreSQL has these as functions created by a migration.
        db::registerSqliteFunction(QStringLiteral("formatarCNPJ"), 1, [](const QVariantList& a) -> QVariant {
            if (a.value(0).isNull()) return {};
            return formatarCNPJ(a.value(0).toString());
        });
        db::registerSqliteFunction(QStringLiteral("formatarCPF"), 1, [](const QVariantList& a) -> QVariant {
            if (a.value(0).isNull()) return {};
            return formatarCPF(a.value(0).toString());
        });
    });
}

} // namespace database
