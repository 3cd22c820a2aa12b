#include "RegisterForms.h"
#include "core/CoreForms.h"

namespace ivelo {

void registerAllForms() {
    registerCoreForms();
}

} // namespace ivelo
