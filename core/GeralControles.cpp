#include "GeralControles.h"
#include "Geral.h"

TGeral& TGeralControles::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralControles::geral() const { return static_cast<const TGeral&>(*this); }
