#pragma once
// The decision on a waiver request as one action: authorising settles each
// of its instalments still open (with nothing paid) in the approver's name,
// then records the decision; rejecting records it only. The database refuses
// a request that is no longer open, a user without the decision right and
// the requester deciding his own request.
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

namespace recebiveis {

inline constexpr int OpNovaDispensa = 100000110;
inline constexpr int OpExcluirDispensa = 100000111;
inline constexpr int OpAtenderDispensa = 100000112;
inline constexpr int OpRelatorioDispensas = 100000300;

enum StatusDispensa { DispensaAberta = 1, DispensaRejeitada = 2, DispensaAutorizada = 3 };

// Throws with the reason, and nothing is written, on any refusal.
void AtendeDispensa(db::Connection& conn, qint64 idDispensa, bool autoriza, qint64 idUsuario,
                    const QString& nmLogin, const QDateTime& agora);

} // namespace recebiveis
