#include "GeralFormularios.h"
#include "Geral.h"

TGeral& TGeralFormularios::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralFormularios::geral() const { return static_cast<const TGeral&>(*this); }
