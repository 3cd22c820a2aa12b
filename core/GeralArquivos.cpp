#include "GeralArquivos.h"
#include "Geral.h"

TGeral& TGeralArquivos::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralArquivos::geral() const { return static_cast<const TGeral&>(*this); }
