#pragma once
#include "platform/db/Connection.h"

#include <QString>

namespace database {

// The acting login of a connection's session. It lives in the session's
// temporary table UsuarioConectado (one column nmLogin), created after login;
// the database's audit (the triggers of tbgFatura, and any audit of tbgVenda)
// reads it through the SQL function ivelo_usuario_conectado() on both engines.
// A temporary table goes with its session, so a reconnected session defines it
// again.
void DefineUsuarioConectado(db::Connection& conn, const QString& nmLogin);

// The login the session holds now; empty when none.
QString UsuarioConectado(db::Connection& conn);

// Runs one inline write of tbgVenda or tbgFatura as nmLogin: the acting login
// is set in the same transaction as the write (joining the caller's, when one
// is open), so the audit of that write names who made it. An empty login is
// refused: no audited change goes unattributed. Returns the rows affected.
qint64 ExecutaAuditado(db::Connection& conn, const QString& nmLogin, const QString& sql,
                       const db::Params& params = {});

} // namespace database
