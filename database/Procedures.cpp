#include "Procedures.h"

#include <mutex>

namespace database {

void registerAllProcedures() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerSegHistoricoAcesso();
        registerFinStatusFinanceiro();
    });
}

} // namespace database
