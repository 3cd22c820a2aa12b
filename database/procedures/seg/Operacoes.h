#pragma once
#include "platform/db/StoredProc.h"

namespace database {

// Whether `usuario` holds operation `codigo` through any of their groups: the
// database's own check of a right the form has already checked, so a client
// that skips the form cannot use it.
bool UsuarioPossuiOperacao(db::ProcContext& c, qint64 usuario, int codigo);
// The same check for work that writes through the connection itself.
bool UsuarioPossuiOperacao(db::Connection& conn, qint64 usuario, int codigo);

} // namespace database
