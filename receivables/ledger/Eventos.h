#pragma once
// Events of a sale or a duplicata written as part of an action: a failed
// insert raises, so the caller's transaction rolls back with it.
#include "platform/db/Connection.h"

#include <QString>

namespace recebiveis {

// Sale event through SPItbgEventoVenda; returns its key.
qint64 RegistraEventoVenda(db::Connection& conn, qint64 idVenda, qint64 idUsuario, int idTipoEvento,
                           const QString& dsEvento);
// Duplicata event through SPIfinDuplicataEvento; returns its key.
qint64 RegistraEventoDuplicata(db::Connection& conn, qint64 idDuplicata, qint64 idUsuario,
                               int idTipoEvento, const QString& dsEvento);

} // namespace recebiveis
