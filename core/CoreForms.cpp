// One include and one line per form; kept in class-name order.
#include "CoreForms.h"
#include "FormRegistry.h"
#include "ufrmSobre.h"

void registerCoreForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmSobre>(QStringLiteral("TfrmSobre"));
    (void)r;
}
