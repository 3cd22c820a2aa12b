#pragma once
// The tax authority's environment the fiscal documents of the fiscal
// manager's route go out in. A fresh installation issues in homologation
// (test documents, no fiscal value) until the settings say production, so
// that nothing real is issued by accident; the screens say so while it lasts.
#include <QString>
#include <QStringList>

namespace AmbienteFiscal {

// Settings: "1" production; anything else (and no setting) homologation.
inline const QString ChaveNFCe = QStringLiteral("FiscalManagerNFCeEnvironment");
inline const QString ChaveNFe = QStringLiteral("FiscalManagerNFeEnvironment");

// tpAmb of the documents: 1 production, 2 homologation.
int NFCe();
int NFe();

// The documents that go out in homologation, as the shop names them ("NFC-e", "NF-e").
QStringList EmHomologacao();
// One line for the main window while some document goes out in homologation
// ("HOMOLOGAÇÃO: NFC-e sem valor fiscal"); empty when all go out in production.
QString AvisoJanelaPrincipal();
// What a fiscal screen says before one of `documento` is sent in homologation.
QString AvisoEnvio(const QString& documento);

} // namespace AmbienteFiscal
