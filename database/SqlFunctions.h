#pragma once
#include <QString>

namespace database {

// SQL functions SQLite gets from the program (PostgreSQL gets them from migrations).
void registerSqlFunctions();

// CNPJ "99.999.999/9999-99" from its 14 digits; other text unchanged.
QString formatarCNPJ(const QString& digits);
// A person's document from its digits: 11 as a CPF "999.999.999-99", 14 as a
// CNPJ "99.999.999/9999-99"; other text unchanged.
QString formatarCPF(const QString& digits);

} // namespace database
