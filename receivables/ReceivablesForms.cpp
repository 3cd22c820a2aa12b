// One include and one line per form; kept in class-name order.
#include "ReceivablesForms.h"
#include "agreements/ufrmAcordo.h"
#include "agreements/ufrmAcordoVencimento.h"
#include "agreements/ufrmImpAcordosRealizados.h"
#include "agreements/ufrmVisualizaAcordo.h"
#include "cashdesk/ufrmBaixaFaturas.h"
#include "cashdesk/ufrmAlterarFaturas.h"
#include "cashdesk/ufrmAlterarFormaPagamento.h"
#include "cashdesk/ufrmBaixaRetroativa.h"
#include "cashdesk/ufrmEstornoFatura.h"
#include "cashdesk/ufrmImpCarne.h"
#include "collection/ufrmCadAreaCobranca.h"
#include "collection/ufrmCadDispensa.h"
#include "collection/ufrmCadMotivoDispensa.h"
#include "collection/ufrmCadStatusAdimplencia.h"
#include "collection/ufrmImpDispensas.h"
#include "core/FormRegistry.h"
#include "cashdesk/ufrmImpRecibo.h"
#include "cashdesk/ufrmLocalizaFaturas.h"
#include "duplicatas/ufrmObservacaoCobranca.h"
#include "duplicatas/ufrmCadDuplicata.h"
#include "importacao/ufrmImportaDebitos.h"
#include "ledger/ufrmLocalizaVendaDuplicata.h"
#include "reports/ufrmImpContasLiquidadas.h"
#include "reports/ufrmImpContasReceber.h"
#include "reports/ufrmImpContasReceberDuplicatas.h"
#include "reports/ufrmImpFichaCliente.h"
#include "reports/ufrmImpInadimplencia.h"
#include "reports/ufrmImpInadimplenciaBairro.h"
#include "reports/ufrmImpRelatorioInadimplencia.h"
#include "reports/ufrmImpRelatorioInadimplenciaGeral.h"

// Puts each form class of this subsystem into the FormRegistry instance under a string key. Two
// calls are used, add for the forms proper and addDialogo for the four dialogs at the end, so a
// new class has to go to the matching group. The function returns nothing and keeps no state of
// its own; the registry holds the result.
void registerReceivablesForms() {
    FormRegistry& r = FormRegistry::instance();
    // The class and its key are written separately, and the compiler checks only the class: a
    // misspelt string still builds and registers the form under the wrong name. When a class is
    // renamed, change both.
    r.add<TfrmAcordo>(QStringLiteral("TfrmAcordo"));
    r.add<TfrmAcordoVencimento>(QStringLiteral("TfrmAcordoVencimento"));
    r.add<TfrmImpAcordosRealizados>(QStringLiteral("TfrmImpAcordosRealizados"));
    r.add<TfrmVisualizaAcordo>(QStringLiteral("TfrmVisualizaAcordo"));
    r.add<TfrmAlterarFaturas>(QStringLiteral("TfrmAlterarFaturas"));
    r.add<TfrmAlterarFormaPagamento>(QStringLiteral("TfrmAlterarFormaPagamento"));
    r.add<TfrmBaixaFaturas>(QStringLiteral("TfrmBaixaFaturas"));
    r.add<TfrmBaixaRetroativa>(QStringLiteral("TfrmBaixaRetroativa"));
    r.add<TfrmCadAreaCobranca>(QStringLiteral("TfrmCadAreaCobranca"));
    r.add<TfrmCadDispensa>(QStringLiteral("TfrmCadDispensa"));
    r.add<TfrmCadDuplicata>(QStringLiteral("TfrmCadDuplicata"));
    r.add<TfrmCadMotivoDispensa>(QStringLiteral("TfrmCadMotivoDispensa"));
    r.add<TfrmEstornoFatura>(QStringLiteral("TfrmEstornoFatura"));
    r.add<TfrmCadStatusAdimplencia>(QStringLiteral("TfrmCadStatusAdimplencia"));
    r.add<TfrmImpContasLiquidadas>(QStringLiteral("TfrmImpContasLiquidadas"));
    r.add<TfrmImpContasReceber>(QStringLiteral("TfrmImpContasReceber"));
    r.add<TfrmImpContasReceberDuplicatas>(QStringLiteral("TfrmImpContasReceberDuplicatas"));
    r.add<TfrmImpFichaCliente>(QStringLiteral("TfrmImpFichaCliente"));
    // Some names differ by one part only: TfrmImpInadimplencia, TfrmImpInadimplenciaBairro and,
    // among the dialogs, TfrmInadimplencia are three classes with a key each.
    r.add<TfrmImpInadimplencia>(QStringLiteral("TfrmImpInadimplencia"));
    r.add<TfrmImpInadimplenciaBairro>(QStringLiteral("TfrmImpInadimplenciaBairro"));
    r.add<TfrmImpRelatorioInadimplencia>(QStringLiteral("TfrmImpRelatorioInadimplencia"));
    r.add<TfrmImpRelatorioInadimplenciaGeral>(QStringLiteral("TfrmImpRelatorioInadimplenciaGeral"));
    r.add<TfrmImpCarne>(QStringLiteral("TfrmImpCarne"));
    r.add<TfrmImpDispensas>(QStringLiteral("TfrmImpDispensas"));
    r.add<TfrmImportaDebitos>(QStringLiteral("TfrmImportaDebitos"));
    r.add<TfrmLocalizaVendaDuplicata>(QStringLiteral("TfrmLocalizaVendaDuplicata"));
    // The dialogs its forms open.
    r.addDialogo<TfrmImpRecibo>(QStringLiteral("TfrmImpRecibo"));
    // No included header carries this class's name; its declaration arrives through one of the
    // other includes, so dropping an include that looks unused can break this line.
    r.addDialogo<TfrmInadimplencia>(QStringLiteral("TfrmInadimplencia"));
    r.addDialogo<TfrmLocalizaFaturas>(QStringLiteral("TfrmLocalizaFaturas"));
    r.addDialogo<TfrmObservacaoCobranca>(QStringLiteral("TfrmObservacaoCobranca"));
}
