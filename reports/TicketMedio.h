#pragma once
// The figures of the average-ticket report: months as the report names them
// and the value per sale or per product.
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ticket {

// "07/2025" for July 2025.
QString Competencia(const QDate& mes);
// "JULHO 2025": the month's Brazilian name, upper-case, and the year.
QString DescricaoCompetencia(const QDate& mes);
// The first day of the month an "MM/yyyy" text names; nothing when it names none.
std::optional<QDate> LeCompetencia(const QString& texto);
// The total over the count, to the cent (half away from zero); 0 without count.
Currency Ticket(const Currency& total, qint64 quantidade);

} // namespace ticket
