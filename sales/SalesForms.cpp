// One include and one line per form; kept in class-name order.
#include "SalesForms.h"
#include "core/FormRegistry.h"
#include "ufrmCadSolicitacaoCorrecaoVenda.h"

void registerSalesForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadSolicitacaoCorrecaoVenda>(QStringLiteral("TfrmCadSolicitacaoCorrecaoVenda"));
}
