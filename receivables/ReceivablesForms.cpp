// One include and one line per form; kept in class-name order.
#include "ReceivablesForms.h"
#include "collection/ufrmCadStatusAdimplencia.h"
#include "core/FormRegistry.h"
#include "importacao/ufrmImportaDebitos.h"

void registerReceivablesForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadStatusAdimplencia>(QStringLiteral("TfrmCadStatusAdimplencia"));
    r.add<TfrmImportaDebitos>(QStringLiteral("TfrmImportaDebitos"));
}
