// One include and one line per form; kept in class-name order.
#include "FiscalForms.h"
#include "core/FormRegistry.h"
#include "enotas/ufrmNotaFiscalConsumidor_ENotas.h"

void registerFiscalForms() {
    [[maybe_unused]] FormRegistry& r = FormRegistry::instance();
    r.add<TfrmNotaFiscalConsumidor_ENotas>(QStringLiteral("TfrmNotaFiscalConsumidor_ENotas"));
}
