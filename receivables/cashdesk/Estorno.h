#pragma once
// Reversal of paid instalments as one action: the header with its
// justification, then each instalment reopened with what its payment was.
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

namespace recebiveis {

inline constexpr int OpEstornoComCupom = 100000086;

struct LinhaEstorno {
    qint64 idFatura = 0;
    qint64 idUsuarioBaixa = 0; // who had posted it
    qint64 idLojaPaga = 0;     // where it had been paid
    QDate dtPagamento;
};

// Writes the reversal of `linhas` of a sale (`venda`) or duplicata in one
// transaction (joining the caller's). Throws with the reason on any refusal,
// and nothing is written. Returns the reversal's key.
qint64 EstornaParcelas(db::Connection& conn, bool venda, qint64 id, const QString& justificativa,
                       qint64 idUsuario, const QString& nmLogin, const QList<LinhaEstorno>& linhas);

// Whether the sale has a valid fiscal coupon.
bool VendaComCupom(db::Connection& conn, qint64 idVenda);

} // namespace recebiveis
