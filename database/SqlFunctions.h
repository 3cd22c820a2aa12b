#pragma once
#include <QString>

namespace database {

// SQL functions SQLite gets from the program (PostgreSQL gets them from migrations).
void registerSqlFunctions();

// CNPJ "99.999.999/9999-99" from its 14 characters (an alphanumeric CNPJ's
// letters kept); other text unchanged.
QString formatarCNPJ(const QString& digits);
// A person's document: 11 digits as a CPF "999.999.999-99", a CNPJ (numeric
// or alphanumeric) as "99.999.999/9999-99"; other text unchanged.
QString formatarCPF(const QString& digits);
// Phones from their digits: a mobile of 11 digits "(99) 99999-9999" (10 digits
// as a landline), a landline of 10 "(99) 9999-9999"; other text unchanged.
QString formatarCelular(const QString& digits);
QString formatarTelefoneFixo(const QString& digits);
// A CEP "99999-999" from its 8 digits; other text unchanged.
QString formatarCEP(const QString& digits);

} // namespace database
