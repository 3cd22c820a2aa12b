// One include and one line per form; kept in class-name order.
#include "FiscalForms.h"
#include "core/FormRegistry.h"
#include "manager/ufrmAguardando.h"
#include "manager/ufrmCancelamentoCF.h"

void registerFiscalForms() {
    [[maybe_unused]] FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAguardando>(QStringLiteral("TfrmAguardando"));
    r.add<TfrmCancelamentoCF>(QStringLiteral("TfrmCancelamentoCF"));
}
