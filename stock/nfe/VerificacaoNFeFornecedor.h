#pragma once
// A supplier note's XML checked with the installation's trust store: the
// setting NFeTrustStore names a PEM file, or a folder of PEM files, holding
// the root certificates (and intermediate authorities) that signers must
// chain to. Without it the chain is not checked, and the import asks the user.
#include "platform/nfe/AssinaturaNFe.h"

#include <QByteArray>
#include <QString>

inline const QString ChaveRepositorioConfianca = QStringLiteral("NFeTrustStore");

// The signature, the signer, the protocol, and the note read from its signed element.
VerificacaoNFe VerificaNFeFornecedor(const QByteArray& xml);

// The note of a file already imported (its chain decided then); raises with
// the reason when the file is not that note any more.
NFeXml LeNFeFornecedor(const QString& caminho);
