#include "GeralPermissoes.h"
#include "Geral.h"

TGeral& TGeralPermissoes::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralPermissoes::geral() const { return static_cast<const TGeral&>(*this); }
