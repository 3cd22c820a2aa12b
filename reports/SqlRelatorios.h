#pragma once
// SQL pieces the management reports share that the two engines write
// differently. Each takes only column expressions the program chooses.
#include "platform/db/Dialect.h"

#include <QString>

namespace relatorios {

// A number as text with a point and exactly `decimals` decimals ("-2.50");
// NULL stays NULL.
QString TextoDecimal(const db::Dialect& d, const QString& expr, int decimals);

// Whole years from the date `nascimento` to the server's today.
QString Idade(const db::Dialect& d, const QString& nascimento);

// A phone as a report shows it: formatted by `funcao` (formatarCelular or
// formatarTelefoneFixo), trimmed, `ausente` when there is none.
QString Telefone(const QString& funcao, const QString& coluna, const QString& ausente);

// The three phones of a person (alias `p`) joined by " | ".
QString Telefones(const QString& p, const QString& ausente);

// `parte` as a percentage of `total`, rounded to two decimals (the
// decimal(9,2) of a share); NULL when the total is NULL or 0.
QString Percentual(const db::Dialect& d, const QString& parte, const QString& total);

} // namespace relatorios

namespace relatorios {

// A text column read as a whole number when it holds only digits; NULL for
// any other text (blank, letters, signs), so one odd value never fails the
// query that orders or compares by it.
QString InteiroSeDigitos(const db::Dialect& d, const QString& coluna);

} // namespace relatorios
