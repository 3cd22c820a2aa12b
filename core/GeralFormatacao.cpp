#include "GeralFormatacao.h"
#include "Geral.h"

TGeral& TGeralFormatacao::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralFormatacao::geral() const { return static_cast<const TGeral&>(*this); }
