#pragma once
// The bank's PIX boleto service, faked over TLS on 127.0.0.1: it takes the
// POST of a request whose twenty fields travel in the address (joined by
// ",", each percent-encoded) and answers as scripted: the QR code of a
// registered boleto, an error status with a body, a slow answer, or nothing
// at all (a refused connection, from an address where no one listens).
#include "FakeHttpServer.h"

#include <QStringList>

namespace fakes {

class FakePixBoleto {
public:
    FakePixBoleto();

    bool ok() const; // listening with the test certificate
    QString error() const;
    // The service address an account stores (https, ends with "/").
    QString enderecoServico() const;
    // An https address of the same shape where nothing listens.
    static QString enderecoRecusado();
    // What a client must trust to verify the fake.
    static QString caFile();

    // Every next request is answered with a registered boleto...
    void registra(const QString& codQrcode, const QString& codUrlQrcode);
    // ...or with this status and body...
    void responde(int status, const QByteArray& body,
                  const QByteArray& contentType = "application/json");
    // ...after waiting `delayMs` (for clients with a shorter limit).
    void demora(int delayMs);

    int pedidos() const;
    // The last request: its raw target and its fields, percent-decoded.
    QByteArray alvoBruto() const;
    QStringList campos() const;
    HttpRequestRecord ultimo() const;

private:
    static inline const QString Caminho = QStringLiteral("/cobranca/boleto-pix/");
    FakeHttpServer m_server;
    int m_delayMs = 0;
    FakeResponse m_resposta;
    void instala();
};

} // namespace fakes
