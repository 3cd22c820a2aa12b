#pragma once
// The signature check of a supplier's NF-e (AssinaturaNFe.h) as the module
// that does it with the XML-security library and OpenSSL. The program loads
// the module the first time a note is checked, so its start-up does not load
// those libraries; the test programs link the check in (it then announces
// itself through LigaAssinaturaNFe before main).
#include <QByteArray>
#include <QString>

// What the check found; the note itself is read by the caller from `infNFe`.
struct AssinaturaVerificada {
    bool valida = false;
    QString motivo;                          // why it was refused, in the user's words
    bool ilegivel = false;                   // refused because the file is no XML note at all
    bool cadeiaVerificada = false;           // the signer's chain was checked against a trust store
    QByteArray infNFe;                       // the signed element alone, as a document of its own
    QString nProt, cStat, xMotivo, dhRecbto; // the authorisation protocol
    // The authoriser's own signature of the protocol was checked against the
    // authorisers' trust store (false when the file carries none or no store
    // was given: the protocol is then taken as the file says).
    bool protocoloVerificado = false;
};

struct ImplementacaoAssinaturaNFe {
    // Changed whenever this table or AssinaturaVerificada changes: a module
    // left from another build is refused instead of called.
    static constexpr int VersaoAtual = 2;
    int versao;
    bool (*inicia)();
    // `confianca`: the emitters' trusted roots; `confiancaAutorizador`: the
    // tax authorities' (checks the protocol's own signature when given).
    void (*verifica)(const QByteArray& xml, const QString& confianca,
                     const QString& confiancaAutorizador, AssinaturaVerificada& saida);
};

// The module's one entry point.
extern "C" const ImplementacaoAssinaturaNFe* ivelo_assinatura_nfe();

// For a program that links the check in instead of loading the module.
void LigaAssinaturaNFe(const ImplementacaoAssinaturaNFe* implementacao);
