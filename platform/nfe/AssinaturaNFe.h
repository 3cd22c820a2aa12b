#pragma once
// A supplier's NF-e as its emitter signed it and the tax authority authorised
// it. The file is read through its signature: exactly one infNFe in the NF-e
// namespace, named by the one Reference of the one signature, with only the
// transforms the NF-e standard allows (enveloped signature and inclusive
// canonicalisation); the note is then read from that element alone, so
// nothing the signature does not cover can be imported. The signer is
// authenticated: its certificate was valid at the note's issue date, names
// the emitter's CNPJ (ICP-Brasil subject alternative name) and chains to a
// trusted root of the installation. The authorisation protocol must be the
// note's own (its key and the signature's digest) and of production; the
// tax authority's own signature in it (after infProt, the only other
// signature a file may carry) is checked when the authorisers' roots are given.
#include "LeituraNFe.h"

#include <QByteArray>
#include <QString>

struct VerificacaoNFe {
    bool valida = false;
    QString motivo;        // why it was refused, in the user's words (empty when valid)
    bool ilegivel = false; // refused because the file is no XML note at all
    // False when no trust store was given: everything else was checked, the
    // signer's chain was not, and the caller must decide whether to go on.
    bool cadeiaVerificada = false;
    // The protocol carried the authoriser's signature and it was checked.
    bool protocoloVerificado = false;
    NFeXml nota; // the signed note with its protocol (when valid)
};

// Starts the XML-security library once per process (every user of it in
// the program, the tests' signer included, goes through here). False when
// it cannot start.
bool IniciaSegurancaXml();

// The whole check of the XML text of a note (an nfeProc). `confianca` names
// a PEM file or a folder of PEM files holding the trusted root certificates
// (and the intermediate authorities of their chains); empty leaves the chain
// unchecked. A configured store that cannot be read refuses every note.
// `confiancaAutorizador` names the tax authorities' roots in the same way:
// given, a protocol signed by its authoriser must verify and chain to them;
// empty, the protocol's signature is not checked.
VerificacaoNFe VerificaNFe(const QByteArray& xml, const QString& confianca,
                           const QString& confiancaAutorizador = {});
