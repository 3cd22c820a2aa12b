/*
 * Turns two settings into the environment each fiscal document goes out in, and that environment
 * into the warnings shown. Both go through ambiente(), and nothing is kept here between calls.
 */
#include "AmbienteFiscal.h"
#include "BuildSettings.h"

namespace AmbienteFiscal {

namespace {
int ambiente(const QString& chave) {
    // Only "1" after trimming gives production: " 1 " gives 1, while "01", "true" or an empty
    // value give 2, so a mistyped setting falls on the test side.
    return BuildSettings::value(chave).trimmed() == QLatin1String("1") ? 1 : 2;
}
} // namespace

int NFCe() { return ambiente(ChaveNFCe); }
int NFe() { return ambiente(ChaveNFe); }

QStringList EmHomologacao() {
    QStringList documentos;
    if (NFCe() != 1) documentos << QStringLiteral("NFC-e");
    if (NFe() != 1) documentos << QStringLiteral("NF-e");
    return documentos;
}

QString AvisoJanelaPrincipal() {
    const QStringList documentos = EmHomologacao();
    if (documentos.isEmpty()) return {};
    return QStringLiteral("HOMOLOGAÇÃO: %1 sem valor fiscal")
            .arg(documentos.join(QStringLiteral(" e ")));
}

QString AvisoEnvio(const QString& documento) {
    return QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO (TESTE): a %1 enviada daqui não tem valor "
                          "fiscal e não vale como "
                          "documento para o cliente.")
            .arg(documento);
}

} // namespace AmbienteFiscal
