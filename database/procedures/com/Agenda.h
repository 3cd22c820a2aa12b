#pragma once
// What a service day of the agenda allows, from its date and the server's
// clock. The agenda screen, its dialogs and the procedures that write the
// days and their bookings all ask here, so they agree on one rule.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace agenda {

// Never stored: worked out from the day and the server's today.
enum Status { Agendado = 0, EmAndamento = 1, ForaDoPrazo = 3, Cancelado = 4 };

inline Status StatusDia(bool cancelado, const QDate& dia, const QDate& hoje) {
    if (cancelado) return Cancelado;
    if (dia > hoje) return Agendado;
    if (dia == hoje) return EmAndamento;
    return ForaDoPrazo;
}

// The names the screen shows (with their leading blank).
inline QString NomeStatus(Status s) {
    switch (s) {
    case Cancelado: return QStringLiteral(" CANCELADO");
    case Agendado: return QStringLiteral(" AGENDADO");
    case EmAndamento: return QStringLiteral(" EM ANDAMENTO");
    case ForaDoPrazo: return QStringLiteral(" FORA DO PRAZO");
    }
    return {};
}

// Only a day still ahead or running today can be cancelled.
inline bool PermiteCancelar(Status s) { return s == Agendado || s == EmAndamento; }

// Customers are booked on a day that is not cancelled until the end of that
// day by the server's clock.
inline bool PermiteMarcar(bool cancelado, const QDate& dia, const QDateTime& agora) {
    return !cancelado && dia.isValid() && agora <= dia.startOfDay().addDays(1);
}

// A booking moves to a day that is not cancelled and not past.
inline bool PermiteRemarcarPara(bool cancelado, const QDate& dia, const QDate& hoje) {
    return !cancelado && dia >= hoje;
}

// "MM/yyyy" of the day.
inline QString Competencia(const QDate& dia) { return dia.toString(QStringLiteral("MM/yyyy")); }

} // namespace agenda
