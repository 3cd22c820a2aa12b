// One include and one line per form; kept in class-name order.
#include "SalesForms.h"
#include "core/FormRegistry.h"
#include "ufrmAlteraProduto.h"
#include "ufrmCadFormaPagamento.h"
#include "ufrmCadMaquineta.h"
#include "ufrmCadRede.h"
#include "ufrmCadSolicitacaoCorrecaoVenda.h"
#include "ufrmVendaProdutos.h"

void registerSalesForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAlteraProduto>(QStringLiteral("TfrmAlteraProduto"));
    r.add<TfrmCadFormaPagamento>(QStringLiteral("TfrmCadFormaPagamento"));
    r.add<TfrmCadMaquineta>(QStringLiteral("TfrmCadMaquineta"));
    r.add<TfrmCadRede>(QStringLiteral("TfrmCadRede"));
    r.add<TfrmCadSolicitacaoCorrecaoVenda>(QStringLiteral("TfrmCadSolicitacaoCorrecaoVenda"));
    r.add<TfrmVendaProdutos>(QStringLiteral("TfrmVendaProdutos"));
}
