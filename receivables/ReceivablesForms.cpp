// One include and one line per form; kept in class-name order.
#include "ReceivablesForms.h"
#include "collection/ufrmCadStatusAdimplencia.h"
#include "core/FormRegistry.h"
#include "duplicatas/ufrmCadDuplicata.h"
#include "importacao/ufrmImportaDebitos.h"
#include "ledger/ufrmLocalizaVendaDuplicata.h"
#include "reports/ufrmImpInadimplencia.h"
#include "reports/ufrmImpInadimplenciaBairro.h"
#include "reports/ufrmImpRelatorioInadimplencia.h"
#include "reports/ufrmImpRelatorioInadimplenciaGeral.h"

void registerReceivablesForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadDuplicata>(QStringLiteral("TfrmCadDuplicata"));
    r.add<TfrmCadStatusAdimplencia>(QStringLiteral("TfrmCadStatusAdimplencia"));
    r.add<TfrmImpInadimplencia>(QStringLiteral("TfrmImpInadimplencia"));
    r.add<TfrmImpInadimplenciaBairro>(QStringLiteral("TfrmImpInadimplenciaBairro"));
    r.add<TfrmImpRelatorioInadimplencia>(QStringLiteral("TfrmImpRelatorioInadimplencia"));
    r.add<TfrmImpRelatorioInadimplenciaGeral>(QStringLiteral("TfrmImpRelatorioInadimplenciaGeral"));
    r.add<TfrmImportaDebitos>(QStringLiteral("TfrmImportaDebitos"));
    r.add<TfrmLocalizaVendaDuplicata>(QStringLiteral("TfrmLocalizaVendaDuplicata"));
}
