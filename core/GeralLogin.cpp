#include "GeralLogin.h"
#include "Geral.h"

TGeral& TGeralLogin::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralLogin::geral() const { return static_cast<const TGeral&>(*this); }
