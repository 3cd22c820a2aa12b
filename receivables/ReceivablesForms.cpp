// One include and one line per form; kept in class-name order.
#include "ReceivablesForms.h"
#include "collection/ufrmCadStatusAdimplencia.h"
#include "core/FormRegistry.h"
#include "duplicatas/ufrmCadDuplicata.h"
#include "importacao/ufrmImportaDebitos.h"
#include "ledger/ufrmLocalizaVendaDuplicata.h"

void registerReceivablesForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadDuplicata>(QStringLiteral("TfrmCadDuplicata"));
    r.add<TfrmCadStatusAdimplencia>(QStringLiteral("TfrmCadStatusAdimplencia"));
    r.add<TfrmImportaDebitos>(QStringLiteral("TfrmImportaDebitos"));
    r.add<TfrmLocalizaVendaDuplicata>(QStringLiteral("TfrmLocalizaVendaDuplicata"));
}
