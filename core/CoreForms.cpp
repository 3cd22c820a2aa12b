// One include and one line per form; kept in class-name order.
#include "CoreForms.h"
#include "FormRegistry.h"

void registerCoreForms() {
    FormRegistry& r = FormRegistry::instance();
    (void)r;
}
