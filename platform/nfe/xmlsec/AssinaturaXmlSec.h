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
    QString motivo;                 // why it was refused, in the user's words
    bool cadeiaVerificada = false;  // the signer's chain was checked against a trust store
    QByteArray infNFe;              // the signed element alone, as a document of its own
    QString nProt, cStat, xMotivo, dhRecbto; // the authorisation protocol
};

struct ImplementacaoAssinaturaNFe {
    // Changed whenever this table or AssinaturaVerificada changes: a module
    // left from another build is refused instead of called.
    static constexpr int VersaoAtual = 1;
    int versao;
    bool (*inicia)();
    void (*verifica)(const QByteArray& xml, const QString& confianca, AssinaturaVerificada& saida);
};

// The module's one entry point.
extern "C" const ImplementacaoAssinaturaNFe* ivelo_assinatura_nfe();

// For a program that links the check in instead of loading the module.
void LigaAssinaturaNFe(const ImplementacaoAssinaturaNFe* implementacao);
