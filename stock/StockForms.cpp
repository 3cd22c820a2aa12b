// One include and one line per form; kept in class-name order.
#include "StockForms.h"
#include "core/FormRegistry.h"
#include "nfe/ufrmEditaProduto.h"
#include "nfe/ufrmHistoricoNotaFiscal.h"
#include "nfe/ufrmImportaXMLNFe.h"
#include "nfe/ufrmLocalizaNF.h"
#include "nfe/ufrmSelecaoBuscaProduto.h"
#include "nfe/ufrmVisualizaProdutos.h"
#include "nfe/ufrmVisualizaXML.h"
#include "ufrmAlteraEstoqueLoja.h"
#include "ufrmAlteraEstoqueLojaLote.h"
#include "ufrmAlteraLoteProduto.h"
#include "ufrmBalancoEstoque.h"
#include "ufrmCadFabricante.h"
#include "ufrmCadGrupo.h"
#include "ufrmCadImagemTipoLente.h"
#include "ufrmCadMarca.h"
#include "ufrmCadMaterial.h"
#include "ufrmCadModelo.h"
#include "ufrmCadMovimento.h"
#include "ufrmCadPerda.h"
#include "ufrmCadProduto.h"
#include "ufrmEstoqueLoja.h"
#include "ufrmExportacaoInventario.h"
#include "ufrmHistoricoProduto.h"
#include "ufrmImpEntradaProdutos.h"
#include "ufrmImpEstoqueLojas.h"
#include "ufrmImpMovimentoContabill.h"
#include "ufrmImpMovimentoProduto.h"
#include "nfe/ufrmConfirmaRecebimento.h"
#include "nfe/ufrmControleNFe.h"
#include "nfe/ufrmImportacaoManualNFe.h"
#include "nfe/ufrmImpressaoEtiqueta.h"
#include "ufrmImpPerdas.h"

// Fills the form registry with the catalogue, stock and supplier-note screens. Each call pairs a
// class, given as the template argument, with its name as text. The compiler does not compare the
// two, so renaming a class means changing both by hand. Call this before anything asks the
// registry for one of these names.
void registerStockForms() {
    // Taken by reference so that the entries land in the shared registry and not in a copy of it.
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAlteraEstoqueLoja>(QStringLiteral("TfrmAlteraEstoqueLoja"));
    r.add<TfrmAlteraEstoqueLojaLote>(QStringLiteral("TfrmAlteraEstoqueLojaLote"));
    r.add<TfrmAlteraLoteProduto>(QStringLiteral("TfrmAlteraLoteProduto"));
    r.add<TfrmBalancoEstoque>(QStringLiteral("TfrmBalancoEstoque"));
    r.add<TfrmCadFabricante>(QStringLiteral("TfrmCadFabricante"));
    r.add<TfrmCadGrupo>(QStringLiteral("TfrmCadGrupo"));
    r.add<TfrmCadImagemTipoLente>(QStringLiteral("TfrmCadImagemTipoLente"));
    r.add<TfrmCadMarca>(QStringLiteral("TfrmCadMarca"));
    r.add<TfrmCadMaterial>(QStringLiteral("TfrmCadMaterial"));
    r.add<TfrmCadModelo>(QStringLiteral("TfrmCadModelo"));
    r.add<TfrmCadMovimento>(QStringLiteral("TfrmCadMovimento"));
    r.add<TfrmCadPerda>(QStringLiteral("TfrmCadPerda"));
    r.add<TfrmCadProduto>(QStringLiteral("TfrmCadProduto"));
    r.add<TfrmEstoqueLoja>(QStringLiteral("TfrmEstoqueLoja"));
    r.add<TfrmExportacaoInventario>(QStringLiteral("TfrmExportacaoInventario"));
    r.add<TfrmHistoricoProduto>(QStringLiteral("TfrmHistoricoProduto"));
    r.add<TfrmImpEntradaProdutos>(QStringLiteral("TfrmImpEntradaProdutos"));
    r.add<TfrmImpEstoqueLojas>(QStringLiteral("TfrmImpEstoqueLojas"));
    r.add<TfrmImpMovimentoContabill>(QStringLiteral("TfrmImpMovimentoContabill"));
    r.add<TfrmImpMovimentoProduto>(QStringLiteral("TfrmImpMovimentoProduto"));
    // The alphabetical run ends above; these follow the order of the last includes. When looking
    // for a class, or checking whether it is already registered, search both runs.
    r.add<TfrmConfirmaRecebimento>(QStringLiteral("TfrmConfirmaRecebimento"));
    r.add<TfrmControleNFe>(QStringLiteral("TfrmControleNFe"));
    r.add<TfrmImportacaoManualNFe>(QStringLiteral("TfrmImportacaoManualNFe"));
    r.add<TfrmImpressaoEtiqueta>(QStringLiteral("TfrmImpressaoEtiqueta"));
    r.add<TfrmImpPerdas>(QStringLiteral("TfrmImpPerdas"));
    // The dialogs its forms open.
    r.addDialogo<TfrmEditaProduto>(QStringLiteral("TfrmEditaProduto"));
    // These go through addDialogo instead of add, so a new class has to be put in the group that
    // matches how it is opened. Moving a line from one group to the other changes the registry
    // method that receives the class, not just its place in the list.
    r.addDialogo<TfrmHistoricoNotaFiscal>(QStringLiteral("TfrmHistoricoNotaFiscal"));
    r.addDialogo<TfrmImportaXMLNFe>(QStringLiteral("TfrmImportaXMLNFe"));
    r.addDialogo<TfrmLocalizaNF>(QStringLiteral("TfrmLocalizaNF"));
    // No include above is named after this class, so its declaration comes in through one of the
    // other headers. Dropping an include that looks unused can therefore break this line.
    r.addDialogo<TfrmQtdEstoqueBalanco>(QStringLiteral("TfrmQtdEstoqueBalanco"));
    r.addDialogo<TfrmSelecaoBuscaProduto>(QStringLiteral("TfrmSelecaoBuscaProduto"));
    r.addDialogo<TfrmVisualizaProdutos>(QStringLiteral("TfrmVisualizaProdutos"));
    r.addDialogo<TfrmVisualizaXML>(QStringLiteral("TfrmVisualizaXML"));
}
