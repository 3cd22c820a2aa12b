#include "Permissoes.h"
#include "core/Local.h"

namespace lab {

bool PossuiOperacao(int codigo) { return Local->VerificaOperacao(QString::number(codigo), true); }

} // namespace lab
