// One include and one line per form; kept in class-name order.
#include "FiscalForms.h"
#include "FiscalVendaRotas.h"
#include "core/FormRegistry.h"
#include "nfe/ufrmAlteraValorImpostoNota.h"
#include "nfe/ufrmCancelaInutilizaNF.h"
#include "nfe/ufrmCartaCorrecao.h"
#include "nfe/ufrmDetalhesNFe.h"
#include "nfe/ufrmInutilizaNfe.h"
#include "monitor/ufrmInutilizaNumeracaoNFCe.h"
#include "enotas/ufrmAguardando_ENotas.h"
#include "enotas/ufrmCancelamentoCF_ENotas.h"
#include "enotas/ufrmNotaFiscalConsumidor_ENotas.h"
#include "ibpt/ufrmTesteIBPT.h"
#include "manager/ufrmAguardando.h"
#include "manager/ufrmCancelaInutilizaNFC.h"
#include "manager/ufrmCancelamentoCF.h"
#include "manager/ufrmImportarNota.h"
#include "manager/ufrmMonitoramentoCuponsPendentes.h"
#include "manager/ufrmNotaFiscalConsumidor.h"
#include "manager/ufrmProcessoInstalacao.h"
#include "manager/ufrmPropriedadesSistema.h"
#include "monitor/ufrmMonitoramentoEmissoes.h"
#include "monitor/ufrmMonitoramentoFiscal.h"
#include "monitor/ufrmMonitoramentoFiscal_ENotas.h"
#include "nfe/ufrmLocalizaEmpresa.h"
#include "nfe/ufrmNotaFiscal.h"

// The class in angle brackets and the string beside it are two separate spellings of one name. The
// compiler does not compare them, so a mistyped string still builds and registers the form under
// the wrong key. When a class is renamed or added, change both, and keep each string unique within
// the registry.
void registerFiscalForms() {
    [[maybe_unused]] FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAguardando>(QStringLiteral("TfrmAguardando"));
    // Forms of the eNotas route carry the _ENotas suffix in the class name itself, so they can be
    // registered next to their manager counterparts without sharing a key.
    r.add<TfrmAguardando_ENotas>(QStringLiteral("TfrmAguardando_ENotas"));
    r.add<TfrmCancelaInutilizaNFC>(QStringLiteral("TfrmCancelaInutilizaNFC"));
    r.add<TfrmCancelamentoCF>(QStringLiteral("TfrmCancelamentoCF"));
    r.add<TfrmCancelamentoCF_ENotas>(QStringLiteral("TfrmCancelamentoCF_ENotas"));
    r.add<TfrmImportarNota>(QStringLiteral("TfrmImportarNota"));
    r.add<TfrmLocalizaEmpresa>(QStringLiteral("TfrmLocalizaEmpresa"));
    // No include is named after this class; ufrmProcessoInstalacao.h is the one header left
    // without a class of its own name.
    r.add<TfrmInstalacao>(QStringLiteral("TfrmInstalacao"));
    r.add<TfrmMonitoramentoCuponsPendentes>(QStringLiteral("TfrmMonitoramentoCuponsPendentes"));
    r.add<TfrmMonitoramentoEmissoes>(QStringLiteral("TfrmMonitoramentoEmissoes"));
    r.add<TfrmMonitoramentoFiscal>(QStringLiteral("TfrmMonitoramentoFiscal"));
    r.add<TfrmMonitoramentoFiscal_ENotas>(QStringLiteral("TfrmMonitoramentoFiscal_ENotas"));
    r.add<TfrmNotaFiscalConsumidor>(QStringLiteral("TfrmNotaFiscalConsumidor"));
    r.add<TfrmNotaFiscal>(QStringLiteral("TfrmNotaFiscal"));
    r.add<TfrmNotaFiscalConsumidor_ENotas>(QStringLiteral("TfrmNotaFiscalConsumidor_ENotas"));
    r.add<TfrmPropriedadesSistema>(QStringLiteral("TfrmPropriedadesSistema"));
    r.add<TfrmTesteIBPT>(QStringLiteral("TfrmTesteIBPT"));
    // Not a form registration: this hands the sale form its fiscal service, so it depends on
    // registerFiscalForms having run.
    fiscal::InstalaFiscalVenda();
    // The dialogs its forms open.
    r.addDialogo<TfrmAlteraValorImpostoNota>(QStringLiteral("TfrmAlteraValorImpostoNota"));
    // Dialogs go in through addDialogo, not add, so a new one belongs in this group and not in the
    // list above.
    r.addDialogo<TfrmCancelaInutilizaNF>(QStringLiteral("TfrmCancelaInutilizaNF"));
    r.addDialogo<TfrmCartaCorrecao>(QStringLiteral("TfrmCartaCorrecao"));
    r.addDialogo<TfrmDetalhesNFe>(QStringLiteral("TfrmDetalhesNFe"));
    r.addDialogo<TfrmInutilizaNfe>(QStringLiteral("TfrmInutilizaNfe"));
    r.addDialogo<TfrmInutilizaNumeracaoNFCe>(QStringLiteral("TfrmInutilizaNumeracaoNFCe"));
}
