#pragma once
// Supplier notes for the tests: an NF-e's XML built from a few fields and
// signed (XML-DSig, RSA) with a throw-away certificate made once per program.
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ItemNFeTeste {
    QString cProd, cEAN, xProd;
    QString qCom;      // as the file writes it: "3.0000"
    QString vUnCom;    // "10.50"
};

struct NFeTeste {
    QString cnpjEmitente = QStringLiteral("11222333000181");
    QString cnpjChave;                       // the CNPJ inside the key; the emitter's when empty
    QString cnpjDestino = QStringLiteral("44555666000199");
    QString nNF = QStringLiteral("1234");
    QString serie = QStringLiteral("1");
    QString cepEmitente = QStringLiteral("01310100");
    QString cMunEmitente = QStringLiteral("3550308");
    QString vFrete;                          // empty: no freight
    bool digitoErrado = false;               // a key whose check digit is wrong
    QList<ItemNFeTeste> itens{{QStringLiteral("F-1"), QStringLiteral("7891234567895"), QStringLiteral("ARMACAO A"),
                               QStringLiteral("2.0000"), QStringLiteral("10.00")}};

    QString chave() const;
    QByteArray xml() const;                  // unsigned
    QByteArray assinada() const;             // signed by the test certificate
};

// Signs infNFe of the XML with the test certificate; empty on failure.
QByteArray AssinaNFeTeste(const QByteArray& xml, const QString& idInfNFe);
