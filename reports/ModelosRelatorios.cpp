#include "ModelosRelatorios.h"

#include <QtGlobal>

// Outside any namespace, as the resource system requires.
static void iniciaModelosGerenciais() { Q_INIT_RESOURCE(RelatoriosGerenciais); }

namespace relatorios {
void IniciaModelos() { iniciaModelosGerenciais(); }
} // namespace relatorios
