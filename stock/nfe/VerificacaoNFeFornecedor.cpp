#include "VerificacaoNFeFornecedor.h"
#include "core/BuildSettings.h"
#include "platform/db/Exception.h"

#include <QFile>

VerificacaoNFe VerificaNFeFornecedor(const QByteArray& xml) {
    return VerificaNFe(xml, BuildSettings::value(ChaveRepositorioConfianca).trimmed());
}

NFeXml LeNFeFornecedor(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) throw ivelo::Exception(QStringLiteral("Não foi possível abrir o arquivo ") + caminho);
    const VerificacaoNFe v = VerificaNFeFornecedor(f.readAll());
    if (!v.valida) throw ivelo::Exception(v.motivo);
    return v.nota;
}
