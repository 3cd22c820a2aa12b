#pragma once
#include <QString>

namespace database {

// SQL functions SQLite gets from the program (PostgreSQL gets them from migrations).
void registerSqlFunctions();

// CNPJ "99.999.999/9999-99" and CPF "999.999.999-99" from their digits; other text unchanged.
QString formatarCNPJ(const QString& digits);
QString formatarCPF(const QString& digits);

} // namespace database
