#pragma once
// Supplier notes for the tests: an NF-e's XML built from a few fields, signed
// (XML-DSig, RSA) by a certificate of a throw-away authority made once per
// program (or by one of the signers a forger would use), and wrapped with its
// authorisation protocol as suppliers send it (nfeProc).
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ItemNFeTeste {
    QString cProd, cEAN, xProd;
    QString qCom;   // as the file writes it: "3.0000"
    QString vUnCom; // "10.50", up to ten decimals
    QString vProd =
            {}; // the item's total as the supplier's program wrote it; qCom x vUnCom when empty
};

// Who signs: the emitter's certificate from the test authority, or a forger's.
enum class SignatarioTeste {
    Emitente,         // the test authority's certificate for the emitter's CNPJ
    AutoAssinado,     // the emitter's CNPJ on a certificate that signs itself
    Vencido,          // expired before the issue date
    OutroCnpj,        // another company's certificate from the test authority
    RaizDesconhecida, // the emitter's CNPJ from an authority nobody trusts
    EmitenteAlfanumerico, // the test authority's certificate for the alphanumeric CNPJ 12.ABC.345/01DE-35
};

// Who signs a protocol: the test authoriser (a tax authority's certificate
// from the authorisers' test root), or one from a root nobody trusts.
enum class AutorizadorTeste {
    Nenhum, // the protocol carries no signature
    Autorizador,
    Desconhecido,
};

struct NFeTeste {
    QString cnpjEmitente = QStringLiteral("11222333000181");
    QString xNomeEmitente = QStringLiteral("FORNECEDOR TESTE LTDA");
    QString cnpjChave; // the CNPJ inside the key; the emitter's when empty
    QString cnpjDestino = QStringLiteral("44555666000199");
    QString nNF = QStringLiteral("1234");
    QString serie = QStringLiteral("1");
    QString cepEmitente = QStringLiteral("01310100");
    QString cMunEmitente = QStringLiteral("3550308");
    QString vFrete;                      // empty: no freight
    QString tpAmb = QStringLiteral("1"); // 2: homologation
    bool digitoErrado = false;           // a key whose check digit is wrong
    QList<ItemNFeTeste> itens{{QStringLiteral("F-1"), QStringLiteral("7891234567895"),
                               QStringLiteral("ARMACAO A"), QStringLiteral("2.0000"),
                               QStringLiteral("10.00")}};
    SignatarioTeste signatario = SignatarioTeste::Emitente;
    bool transformacaoXPath = false; // a reference whose XPath transform selects nothing
    QString chaveProtocolo;          // the key the protocol names; this note's when empty
    QString cStat = QStringLiteral("100");
    AutorizadorTeste autorizador = AutorizadorTeste::Nenhum;

    QString chave() const;
    QByteArray xml() const;           // the NFe element, unsigned
    QByteArray assinada() const;      // signed and wrapped with its protocol (nfeProc)
    QByteArray semAssinatura() const; // wrapped with a protocol, never signed
};

// The trusted root of the test authority (a PEM file), for the trust-store
// setting; empty when the certificates could not be made.
QString RaizConfiavelTeste();
// The root of the test tax authorities that sign protocols (a PEM file).
QString RaizAutorizadorTeste();

// Signs infNFe of the NFe text; empty on failure.
QByteArray AssinaNFeTeste(const QByteArray& xml, const QString& idInfNFe,
                          SignatarioTeste signatario = SignatarioTeste::Emitente,
                          bool transformacaoXPath = false);
// The NFe text (signed or not) inside an nfeProc with an authorisation
// protocol naming `chave` and the signature's digest.
QByteArray ComProtocoloTeste(const QByteArray& nfe, const QString& chave,
                             const QString& tpAmb = QStringLiteral("1"),
                             const QString& cStat = QStringLiteral("100"));
// Signs the protocol (infProt, given an Id) of an nfeProc as its tax
// authority does: the Signature right after infProt. Empty on failure.
QByteArray AssinaProtocoloTeste(const QByteArray& nfeProc,
                                AutorizadorTeste autorizador = AutorizadorTeste::Autorizador);
