// One include and one line per form; kept in class-name order.
#include "FiscalForms.h"
#include "core/FormRegistry.h"
#include "ibpt/ufrmTesteIBPT.h"
#include "manager/ufrmAguardando.h"
#include "manager/ufrmCancelamentoCF.h"
#include "manager/ufrmImportarNota.h"
#include "manager/ufrmMonitoramentoCuponsPendentes.h"
#include "manager/ufrmProcessoInstalacao.h"
#include "manager/ufrmPropriedadesSistema.h"

void registerFiscalForms() {
    [[maybe_unused]] FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAguardando>(QStringLiteral("TfrmAguardando"));
    r.add<TfrmCancelamentoCF>(QStringLiteral("TfrmCancelamentoCF"));
    r.add<TfrmImportarNota>(QStringLiteral("TfrmImportarNota"));
    r.add<TfrmInstalacao>(QStringLiteral("TfrmInstalacao"));
    r.add<TfrmMonitoramentoCuponsPendentes>(QStringLiteral("TfrmMonitoramentoCuponsPendentes"));
    r.add<TfrmPropriedadesSistema>(QStringLiteral("TfrmPropriedadesSistema"));
    r.add<TfrmTesteIBPT>(QStringLiteral("TfrmTesteIBPT"));
}
