#pragma once
// Whether an NF-e's XML is what its emitter signed: the XML-DSig signature over
// infNFe checked against the certificate the file carries, with the access key
// (44 digits, valid check digit) naming the emitter's CNPJ. A forged or edited
// note must not reach stock, so every supplier note read from a file passes here
// before its key is used for a path, an address or a record.
#include "LeituraNFe.h"

#include <QByteArray>
#include <QString>

struct VerificacaoNFe {
    bool valida = false;
    QString motivo;   // why it was refused, in the user's words (empty when valid)
};

// Starts the XML-security library once per process (every user of it in
// the program, the tests' signer included, goes through here). False when
// it cannot start.
bool IniciaSegurancaXml();

// Checks the signature of the XML text (an nfeProc or a bare NFe).
VerificacaoNFe VerificaAssinaturaNFe(const QByteArray& xml);

// The whole check of a note already read from `xml`: access key, the key's CNPJ
// equal to the emitter's, and the signature.
VerificacaoNFe VerificaNFe(const QByteArray& xml, const NFeXml& nota);
