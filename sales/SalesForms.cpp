// One include and one line per form; kept in class-name order.
#include "SalesForms.h"
#include "core/FormRegistry.h"
#include "ufrmAdicionaFormaPagamento.h"
#include "ufrmAdicionaTaxas.h"
#include "ufrmAlteraValorProdutoVenda.h"
#include "ufrmAutorizacaoCartao.h"
#include "ufrmHistoricoFatura.h"
#include "ufrmHistoricoVenda.h"
#include "ufrmInformarMaquineta.h"
#include "ufrmLink.h"
#include "ufrmLocalizaProduto.h"
#include "ufrmSimulaVenda.h"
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
    // The dialogs its forms open.
    r.addDialogo<TfrmAdicionaFormaPagamento>(QStringLiteral("TfrmAdicionaFormaPagamento"));
    r.addDialogo<TfrmAdicionaTaxas>(QStringLiteral("TfrmAdicionaTaxas"));
    r.addDialogo<TfrmAlteraValorProdutoVenda>(QStringLiteral("TfrmAlteraValorProdutoVenda"));
    r.addDialogo<TfrmAutorizacaoCartao>(QStringLiteral("TfrmAutorizacaoCartao"));
    r.addDialogo<TfrmHistoricoFatura>(QStringLiteral("TfrmHistoricoFatura"));
    r.addDialogo<TfrmHistoricoVenda>(QStringLiteral("TfrmHistoricoVenda"));
    r.addDialogo<TfrmInformarMaquineta>(QStringLiteral("TfrmInformarMaquineta"));
    r.addDialogo<TfrmLink>(QStringLiteral("TfrmLink"));
    r.addDialogo<TfrmLocalizaProduto>(QStringLiteral("TfrmLocalizaProduto"));
    r.addDialogo<TfrmSimulaVenda>(QStringLiteral("TfrmSimulaVenda"));
    r.addDialogo<TfrmSimulaVenda_ENotas>(QStringLiteral("TfrmSimulaVenda_ENotas"));
}
