#include "RelacionamentoRelatorios.h"

#include <QtGlobal>

// Outside any namespace, as the resource system requires: the layouts live in
// this library and must be linked in with it.
static void iniciaModelosRelacionamento() { Q_INIT_RESOURCE(RelatoriosRelacionamento); }

namespace relacionamento {

void IniciaModelos() { iniciaModelosRelacionamento(); }

} // namespace relacionamento
