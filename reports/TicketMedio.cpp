#include "TicketMedio.h"

#include <array>

using namespace Qt::StringLiterals;

namespace ticket {

QString Competencia(const QDate& mes) { return mes.toString(u"MM/yyyy"_s); }

QString DescricaoCompetencia(const QDate& mes) {
    // Written here so the report does not depend on the locale data installed.
    static const std::array<QString, 12> nomes{u"JANEIRO"_s, u"FEVEREIRO"_s, u"MARÇO"_s,
                                               u"ABRIL"_s,   u"MAIO"_s,      u"JUNHO"_s,
                                               u"JULHO"_s,   u"AGOSTO"_s,    u"SETEMBRO"_s,
                                               u"OUTUBRO"_s, u"NOVEMBRO"_s,  u"DEZEMBRO"_s};
    return nomes.at(static_cast<size_t>(mes.month() - 1)) + u' ' + QString::number(mes.year());
}

std::optional<QDate> LeCompetencia(const QString& texto) {
    const QDate d = QDate::fromString(u"01/"_s + texto.trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid()) return std::nullopt;
    return d;
}

Currency Ticket(const Currency& total, qint64 quantidade) {
    if (quantidade <= 0) return Currency();
    return total.mulDiv(1, quantidade);
}

} // namespace ticket
