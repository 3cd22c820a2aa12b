#pragma once
// The postal-code service: a GET of "/ws/" + the 8 digits + "/xml/" on the
// host of the ViaCepHost setting, answered with an XML document whose root is
// "xmlcep". A root with fewer than two child elements means the service does
// not know the CEP.
#include "platform/net/NetOptions.h"

#include <QByteArray>
#include <QString>
#include <exception>

struct RespostaCEP {
    bool encontrado = false;
    // The texts of the reply; empty where the service gave none.
    QString cep, logradouro, complemento, bairro, localidade, uf;
    // The municipality's IBGE code (seven digits); 0 when the reply has none.
    int ibge = 0;

    // How the program shows and hands on an element: "N/D" when it is empty.
    static QString ouND(const QString& texto);
    static inline const QString ND = QStringLiteral("N/D");
};

// Reads a reply. A document that is not XML, has another root, or carries a
// DTD (and with it any entity the parser would have to resolve) is refused
// with an exception.
RespostaCEP LeRespostaCEP(const QByteArray& xml);

// The address of the look-up of these 8 digits.
QString EnderecoConsultaCEP(const QString& digitos);

// Asks the service. Transfer failures and answers other than 2xx raise.
RespostaCEP ConsultaCEP(const QString& digitos, const net::Options& opcoes);

// What the user is told when the look-up failed (network, HTTP status or a
// reply that cannot be read), in Portuguese, with the way to go on without it.
QString FalhaConsultaCEP(const std::exception& e);
