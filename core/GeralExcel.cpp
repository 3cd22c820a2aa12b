#include "GeralExcel.h"
#include "Geral.h"

TGeral& TGeralExcel::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralExcel::geral() const { return static_cast<const TGeral&>(*this); }
