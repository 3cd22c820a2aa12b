/*
 * Builds a complete MIME message in memory and sends it through libcurl over smtp or smtps.
 * SmtpClient::buildMime validates addresses and header texts, writes the headers and then nests
 * the text, HTML and attachment parts produced by the helpers. SmtpClient::send passes sender and
 * recipients to curl as the envelope, while readMessage feeds the message from a Reader that
 * remembers its position. Bcc recipients appear in the envelope but not in the headers.
 */
#include "SmtpClient.h"
#include "CurlSupport.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include "LibCurl.h"

namespace net {

namespace {

// Needs one @ with text on both sides and none of the characters that delimit addresses in a
// header. A dot in the domain is not required, so "root@localhost" passes, while "Ana <a@b>" does
// not.
bool isAddress(const QString& a) {
    static const QRegularExpression re(
            QStringLiteral("^[^\\s<>(),;:\"@\\\\\\[\\]]+@[^\\s<>(),;:\"@\\\\\\[\\]]+$"));
    return re.match(a).hasMatch();
}

void checkAddress(const QString& a) {
    if (!isAddress(a))
        throw ProtocolError(
                QStringLiteral("Endereço de e-mail inválido: %1")
                        .arg(QString(a).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))));
}

// A line break in such a text would end the header and let the rest be read as another one. The
// second argument names the field in the error message.
void checkHeaderText(const QString& text, const char* what) {
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        throw ProtocolError(
                QStringLiteral("Quebra de linha não permitida em %1").arg(QLatin1String(what)));
}

// Tabs and other control characters count as not plain, so callers encode them instead of writing
// them raw. An empty text is plain.
bool plainAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// RFC 2047 encoded words, each short enough for a header line, split on
// character boundaries; joined by folding white space.
QByteArray encodeWords(const QString& text) {
    if (plainAscii(text)) return text.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one unit; its halves cannot be converted to UTF-8
        // separately.
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        // 45 bytes become 60 base64 characters, and the 12 of the wrapper make 72, within the 75
        // that RFC 2047 allows. Fifty "é" (100 bytes) are split into words of 44, 44 and 12 bytes.
        if (chunk.size() + ch.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += ch;
        i += len;
    }
    if (!chunk.isEmpty()) words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Readers drop white space between neighbouring encoded words, so the fold adds no space to
    // the text.
    return words.join("\r\n ");
}

// A plain name is quoted because commas and similar characters have a meaning in address headers.
// Encoded words stay unquoted, as readers do not decode them inside quotes.
QByteArray mailbox(const QString& name, const QString& address) {
    if (name.trimmed().isEmpty()) return address.toLatin1();
    QByteArray display;
    if (plainAscii(name)) {
        QString q = name;
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled as well.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        display = '"' + q.toLatin1() + '"';
    } else {
        display = encodeWords(name);
    }
    return display + " <" + address.toLatin1() + '>';
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    // 76 characters is the MIME limit for an encoded line. 100 bytes give 136 characters, sent as
    // lines of 76 and 60.
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
    return out;
}

// The underscore is not in the base64 alphabet used for the content, so no encoded line can match
// a boundary. Nested multiparts each draw their own.
QByteArray boundary() {
    return "=_ivelo_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// Like the other part builders, returns headers, a blank line and content. The result can
// therefore stand inside a multipart or directly follow the message headers.
QByteArray textPart(const QString& body, const char* subtype) {
    QByteArray p = QByteArray("Content-Type: text/") + subtype +
                   "; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n";
    p += base64Lines(body.toUtf8());
    return p;
}

// The Latin-1 conversion loses nothing because attachmentPart calls this for plain ASCII names
// alone.
QByteArray quotedParam(const QString& value) {
    QString q = value;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + q.toLatin1() + '"';
}

QByteArray attachmentPart(const MailAttachment& a) {
    QByteArray data = a.data;
    // A file path takes precedence over the bytes in data. The file is read whole, and its path
    // does not supply the attachment name.
    if (!a.filePath.isEmpty()) {
        QFile f(a.filePath);
        if (!f.open(QIODevice::ReadOnly))
            throw TransferError(
                    TransferError::Kind::Local,
                    QStringLiteral("Não foi possível abrir o anexo %1").arg(a.filePath));
        data = f.readAll();
    }
    const QString name = a.fileName;
    checkHeaderText(name, "nome de anexo");
    QByteArray nameParam, filenameParam;
    if (plainAscii(name)) {
        nameParam = "; name=" + quotedParam(name);
        filenameParam = "; filename=" + quotedParam(name);
    } else {
        // RFC 2231 for current readers, an encoded word for older ones.
        nameParam = "; name=\"" + encodeWords(name).replace("\r\n ", " ") + '"';
        filenameParam = "; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    }
    const QByteArray type =
            a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
    // The type is written into the part's header as given, so it gets the same line-break check as
    // the name.
    if (type.contains('\r') || type.contains('\n'))
        throw ProtocolError(QStringLiteral("Tipo de anexo inválido"));
    QByteArray p = "Content-Type: " + type + nameParam +
                   "\r\n"
                   "Content-Disposition: attachment" +
                   filenameParam +
                   "\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n";
    p += base64Lines(data);
    return p;
}

QByteArray multipart(const char* subtype, const QList<QByteArray>& parts) {
    const QByteArray b = boundary();
    QByteArray out =
            QByteArray("Content-Type: multipart/") + subtype + "; boundary=\"" + b + "\"\r\n\r\n";
    // The line break after each part belongs to the next delimiter, not to the content. The
    // closing delimiter carries two extra dashes.
    for (const QByteArray& p : parts) out += "--" + b + "\r\n" + p + "\r\n";
    out += "--" + b + "--\r\n";
    return out;
}

struct Reader {
    QByteArray data;
    qsizetype pos = 0;
};

// Returning 0 tells curl that the message is complete. With a 65536-byte buffer, a 100000-byte
// message goes out as 65536, then 34464, then 0.
size_t readMessage(char* buffer, size_t size, size_t n, void* userdata) {
    auto* r = static_cast<Reader*>(userdata);
    const qsizetype room = static_cast<qsizetype>(size * n);
    const qsizetype len = std::min(room, r->data.size() - r->pos);
    if (len <= 0) return 0;
    memcpy(buffer, r->data.constData() + r->pos, static_cast<size_t>(len));
    r->pos += len;
    return static_cast<size_t>(len);
}

} // namespace

// All address, sender and subject checks come before any text is built. Attachment names and types
// are checked later, as each part is made.
QByteArray SmtpClient::buildMime(const MailMessage& m, const QDateTime& date,
                                 const QByteArray& messageId) {
    checkAddress(m.fromAddress);
    checkHeaderText(m.fromName, "remetente");
    checkHeaderText(m.subject, "assunto");
    for (const QStringList* list : {&m.to, &m.cc, &m.bcc})
        for (const QString& a : *list) checkAddress(a);
    if (!m.replyTo.isEmpty()) checkAddress(m.replyTo);
    if (m.to.isEmpty() && m.cc.isEmpty() && m.bcc.isEmpty())
        throw ProtocolError(QStringLiteral("Nenhum destinatário informado"));

    QByteArray h;
    // The C locale gives the English day and month names that mail requires. The time is converted
    // to UTC to match the fixed offset: 10:00 at -03:00 is written as 13:00 +0000.
    h += "Date: " +
         QLocale::c()
                 .toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                 .toLatin1() +
         " +0000\r\n";
    h += "From: " + mailbox(m.fromName, m.fromAddress) + "\r\n";
    auto addressList = [](const QStringList& l) {
        QList<QByteArray> items;
        for (const QString& a : l) items << a.toLatin1();
        // One address per folded line keeps long recipient lists from forming a single overlong
        // header line.
        return items.join(",\r\n ");
    };
    if (!m.to.isEmpty()) h += "To: " + addressList(m.to) + "\r\n";
    if (!m.cc.isEmpty()) h += "Cc: " + addressList(m.cc) + "\r\n";
    if (!m.replyTo.isEmpty()) h += "Reply-To: " + m.replyTo.toLatin1() + "\r\n";
    h += "Subject: " + encodeWords(m.subject) + "\r\n";
    // A supplied id must come without angle brackets, which are added below. Otherwise a random
    // UUID is joined to the sender's domain.
    QByteArray id = messageId;
    if (id.isEmpty()) {
        const QString domain = m.fromAddress.section(QLatin1Char('@'), 1);
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
             domain.toLatin1();
    }
    h += "Message-ID: <" + id + ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    // In an alternative multipart the last version is the preferred one, so HTML follows plain
    // text. With both bodies empty, an empty plain part is sent.
    QByteArray body;
    if (!m.textBody.isEmpty() && !m.htmlBody.isEmpty())
        body = multipart("alternative",
                         {textPart(m.textBody, "plain"), textPart(m.htmlBody, "html")});
    else if (!m.htmlBody.isEmpty())
        body = textPart(m.htmlBody, "html");
    else
        body = textPart(m.textBody, "plain");

    if (!m.attachments.isEmpty()) {
        // The finished body, whether single or alternative, becomes the first part of the mixed
        // multipart, ahead of the attachments.
        QList<QByteArray> parts{body};
        for (const MailAttachment& a : m.attachments) parts << attachmentPart(a);
        body = multipart("mixed", parts);
    }
    // No blank line is inserted, because body starts with its own Content-Type header, which
    // completes the message headers.
    return h + body;
}

SmtpClient::SmtpClient(SmtpAccount account, Options options)
    : m_handle(std::make_unique<detail::CurlHandle>()),
      m_account(std::move(account)),
      m_options(std::move(options)) {
    // The host is pasted into the URL in send, where a slash would start a path.
    if (m_account.host.trimmed().isEmpty() || m_account.host.contains(QLatin1Char('/')))
        throw ProtocolError(QStringLiteral("Servidor de e-mail não informado ou inválido"));
}

// Defined here so that the handle's type is complete when unique_ptr deletes it.
SmtpClient::~SmtpClient() = default;

void SmtpClient::send(const MailMessage& message) {
    Reader reader;
    // Built before curl is touched, so an invalid message or unreadable attachment throws without
    // contacting the server.
    reader.data = buildMime(message);

    detail::CurlHandle& h = *m_handle;
    h.reset();
    detail::applyOptions(h, m_options);
    CURL* c = h.get();
    const bool implicit = m_account.security == SmtpSecurity::ImplicitTls;
    const QByteArray url = (implicit ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           m_account.host.toUtf8() + ':' + QByteArray::number(m_account.port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, implicit ? "smtps" : "smtp");
    // With this level curl fails instead of continuing unencrypted when the server does not offer
    // TLS.
    if (m_account.security == SmtpSecurity::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!m_account.user.isEmpty()) {
        const QByteArray user = m_account.user.toUtf8();
        const QByteArray password = m_account.password.toUtf8();
        // curl copies these strings, so the buffers may end with the block. The recipient list
        // below is not copied and must last until the transfer is over.
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_slist* rcpt = nullptr;
    for (const QStringList* list : {&message.to, &message.cc, &message.bcc})
        for (const QString& a : *list)
            rcpt = curl_slist_append(rcpt, ('<' + a.toLatin1() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    // Gives curl the total, which it announces to servers that support the SIZE extension.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(reader.data.size()));

    int code = CURLE_OK;
    detail::Progress progresso;
    detail::trackProgress(h, progresso, true);
    // The message may be stopped until it starts going out.
    const bool interrompido = detail::runWatched(
            progresso, QStringLiteral("Enviando e-mail por %1...").arg(m_account.host), false,
            [&] { code = curl_easy_perform(c); });
    // Freed before the checks below, since both can throw.
    curl_slist_free_all(rcpt);
    // Tested before curl's own code, so that a cancelled send is reported as Aborted.
    if (interrompido)
        throw TransferError(
                TransferError::Kind::Aborted,
                QStringLiteral("SMTP %1: envio cancelado; nada foi enviado").arg(m_account.host));
    detail::throwOnError(code, h.errorBuffer(), QStringLiteral("SMTP %1").arg(m_account.host));
}

} // namespace net
