// One include and one line per form; kept in class-name order.
#include "FiscalForms.h"
#include "core/FormRegistry.h"

void registerFiscalForms() {
    [[maybe_unused]] FormRegistry& r = FormRegistry::instance();
}
