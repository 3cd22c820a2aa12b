#include "ModelosPosVenda.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser.
static void iniciaRecursoPosVenda() { Q_INIT_RESOURCE(RelatoriosLaboratorio); }

void IniciaModelosPosVenda() { iniciaRecursoPosVenda(); }
