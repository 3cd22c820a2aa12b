#include "RegisterForms.h"
#include "admin/AdminForms.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/Setup.h"
#include "banking/BankingForms.h"
#include "fiscal/FiscalForms.h"
#include "laboratory/LaboratoryForms.h"
#include "receivables/ReceivablesForms.h"
#include "reports/ReportsForms.h"
#include "registrations/RegistrationsForms.h"
#include "relationship/RelationshipForms.h"
#include "sales/SalesForms.h"
#include "stock/StockForms.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/Setup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

namespace ivelo {

void registerAllForms() {
    registerAdminForms();
    registerRegistrationsForms();
    registerStockForms();
    registerSalesForms();
    registerFiscalForms();
    registerReceivablesForms();
    registerLaboratoryForms();
    registerBankingForms();
    registerReportsForms();
    registerRelationshipForms();
}

} // namespace ivelo
