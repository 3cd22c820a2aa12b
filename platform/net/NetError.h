#pragma once
// Failures of calls to outside peers. Messages never carry a password: the
// addresses we build hold no credentials, and curl's texts name only hosts.
#include "platform/db/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace net {

// The peer could not be reached or the transfer broke: name not resolved,
// connection refused, TLS refused, time-out, dropped connection, aborted.
class TransferError : public ivelo::Exception {
public:
    enum class Kind { Resolve, Connect, Tls, Timeout, Aborted, Refused, Local, Other };
    TransferError(Kind kind, const QString& message, int curlCode = 0)
        : ivelo::Exception(message, QStringLiteral("ENetworkError")),
          m_kind(kind),
          m_curlCode(curlCode) {}
    Kind kind() const { return m_kind; }
    int curlCode() const { return m_curlCode; }

private:
    Kind m_kind;
    int m_curlCode;
};

// The peer answered with an HTTP status outside 2xx.
class HttpError : public ivelo::Exception {
public:
    HttpError(int status, const QString& statusLine, QByteArray body)
        : ivelo::Exception(statusLine, QStringLiteral("EHttpError")),
          m_status(status),
          m_body(std::move(body)) {}
    int status() const { return m_status; }
    const QByteArray& body() const { return m_body; }

private:
    int m_status;
    QByteArray m_body;
};

// A protocol answer that refused the request (FTP 5xx, SMTP rejection).
class ProtocolError : public ivelo::Exception {
public:
    explicit ProtocolError(const QString& message, int curlCode = 0)
        : ivelo::Exception(message, QStringLiteral("EProtocolError")), m_curlCode(curlCode) {}
    int curlCode() const { return m_curlCode; }
    // The server refused the account (user or password), as opposed to a
    // request made once logged in.
    bool loginRefused() const;

private:
    int m_curlCode;
};

} // namespace net
