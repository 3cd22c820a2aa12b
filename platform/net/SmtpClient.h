#pragma once
// Sending e-mail through an SMTP server: STARTTLS or implicit TLS, login, and
// messages with a text and/or HTML body and attachments (MIME built here).
#include "NetError.h"
#include "NetOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace net {

namespace detail {
class CurlHandle;
}

enum class SmtpSecurity {
    StartTls,    // plain connection upgraded with STARTTLS (required; fails when refused)
    ImplicitTls, // TLS from the first byte (port 465)
    None,        // no encryption: only where the installation says so
};

struct SmtpAccount {
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user; // empty: no login
    QString password;
};

struct MailAttachment {
    QString fileName; // the name the recipient sees
    QString filePath; // read from disk...
    QByteArray data;  // ...or these bytes when filePath is empty
    QByteArray contentType = "application/octet-stream";
};

struct MailMessage {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QStringList cc;
    QStringList bcc; // receive the message, appear in no header
    QString replyTo;
    QString subject;
    QString textBody;
    QString htmlBody;
    QList<MailAttachment> attachments;
};

class SmtpClient {
public:
    explicit SmtpClient(SmtpAccount account, Options options = {});
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Sends the message to every recipient of to, cc and bcc. Throws
    // ProtocolError when the server refuses it, TransferError when it cannot be reached.
    void send(const MailMessage& message);

    // The message as it goes on the wire (RFC 5322 / MIME, CR LF line ends).
    // Throws ProtocolError for an address or header with a line break and
    // TransferError for an attachment that cannot be read.
    static QByteArray buildMime(const MailMessage& message,
                                const QDateTime& date = QDateTime::currentDateTimeUtc(),
                                const QByteArray& messageId = {});

private:
    std::unique_ptr<detail::CurlHandle> m_handle;
    SmtpAccount m_account;
    Options m_options;
};

} // namespace net
