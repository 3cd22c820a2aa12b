#pragma once
// The logged-in user as the warranty actions name who acts: the user, the
// server's clock at this moment and the operations the user holds.
#include "Garantias.h"
#include "core/Local.h"

namespace garantias {

inline Agente AgenteLogado() {
    return {Local->idUsuario, Local->DataServidor(),
            [](int op) { return Local->PossuiOperacao(op); }};
}

} // namespace garantias
