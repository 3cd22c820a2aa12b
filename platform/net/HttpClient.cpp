/*
 * Runs HTTP and HTTPS calls over one reused libcurl handle and turns the outcome into an
 * HttpResponse or an exception. The convenience calls fill an HttpRequest and pass it to
 * HttpClient::send, which checks the address, sets up the handle, picks one body form and performs
 * the transfer through detail::runWatched. While curl runs, writeHeader and writeBody collect the
 * answer in two sinks on send's stack, with a 2xx body going to a file if one was asked for. Local
 * file errors, cancellation and curl errors are then sorted out in that order before the response
 * is filled in.
 */
#include "HttpClient.h"
#include "CurlSupport.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include "LibCurl.h"

namespace net {

// ------------------------------------------------------------------ helpers

FormPart FormPart::field(const QByteArray& name, const QString& value) {
    FormPart p;
    p.name = name;
    p.value = value.toUtf8();
    return p;
}

// Nothing is read here: send checks that the path is readable and curl reads the file during the
// transfer, so it must stay in place until then. Without an explicit name the last path component
// is used, so "/tmp/a.pdf" is sent as "a.pdf".
FormPart FormPart::fromFile(const QByteArray& name, const QString& path, const QString& fileName,
                            const QByteArray& contentType) {
    FormPart p;
    p.name = name;
    p.filePath = path;
    p.fileName = fileName.isEmpty() ? QFileInfo(path).fileName() : fileName;
    p.contentType = contentType;
    p.file = true;
    return p;
}

// filePath stays empty, which is how send knows to take the bytes from data.
FormPart FormPart::fromData(const QByteArray& name, const QByteArray& data, const QString& fileName,
                            const QByteArray& contentType) {
    FormPart p;
    p.name = name;
    p.data = data;
    p.fileName = fileName;
    p.contentType = contentType;
    p.file = true;
    return p;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    QByteArray found;
    // The loop runs on after a match, so a later header overwrites an earlier one. An absent
    // header and one with an empty value look the same to the caller.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) found = v;
    return found;
}

void HttpResponse::raiseForStatus() const {
    if (ok()) return;
    QString line = QString::fromLatin1(statusLine).trimmed();
    // Without a status line the message is built from the number, for example "HTTP 503". The body
    // travels in the exception so that the caller can still read the peer's explanation.
    if (line.isEmpty()) line = QStringLiteral("HTTP %1").arg(status);
    throw HttpError(status, line, body);
}

QString joinUrl(const QString& base, const QString& path) {
    if (base.isEmpty()) return path;
    if (path.isEmpty()) return base;
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    QString p = path;
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return b + QLatin1Char('/') + p;
}

// A slash inside the segment is encoded too, so "a b/c" becomes "a%20b%2Fc" and stays one segment.
// Pass single segments, not whole paths.
QString encodePathSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QByteArray formEncode(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        // Each pair adds at least "=", so a non-empty buffer means that a pair came before, even
        // one with empty key and value. The pairs a="1 2" and b="x&y" give "a=1%202&b=x%26y".
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return out;
}

// Runs before any network activity. The error texts take the address through detail::hostPart
// rather than quoting it whole, which matters most for the second check, where the address holds a
// user or password.
void checkWebAddress(const QString& url, bool allowPlainHttp) {
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ProtocolError(QStringLiteral("Endereço inválido: %1").arg(detail::hostPart(url)));
    if (!u.userInfo().isEmpty())
        throw ProtocolError(QStringLiteral("Endereço com usuário ou senha não é aceito: %1")
                                    .arg(detail::hostPart(url)));
    if (scheme == QLatin1String("http") && !allowPlainHttp)
        throw ProtocolError(QStringLiteral("Endereço sem criptografia (http) não permitido: %1")
                                    .arg(detail::hostPart(url)));
}

// ------------------------------------------------------------------ transfer

namespace {

// State shared between send and writeBody for one transfer. The file is borrowed: the QSaveFile
// belongs to the lambda in send, which clears the pointer before the file goes away.
struct Sink {
    CURL* h = nullptr;
    QByteArray body;
    QSaveFile* file = nullptr;
    // Stays false when writeBody was not called, which send uses to recognise an answer without a
    // body.
    bool decided = false;
    bool toFile = false;
    // Lets send report a disk problem as a local error instead of curl's general write error.
    bool fileFailed = false;
    qint64 received = 0;
};

size_t writeBody(char* ptr, size_t size, size_t n, void* userdata) {
    auto* s = static_cast<Sink*>(userdata);
    const size_t len = size * n;
    // The destination is chosen once, at the first block of body, when the status is already
    // known. A 200 with a file set goes to disk; a 404 goes to memory, so an error page does not
    // end up in the download.
    if (!s->decided) {
        long code = 0;
        curl_easy_getinfo(s->h, CURLINFO_RESPONSE_CODE, &code);
        s->toFile = s->file && code >= 200 && code < 300;
        s->decided = true;
    }
    s->received += static_cast<qint64>(len);
    if (s->toFile) {
        if (s->file->write(ptr, static_cast<qint64>(len)) != static_cast<qint64>(len)) {
            s->fileFailed = true;
            return 0; // curl stops with a write error
        }
    } else {
        s->body.append(ptr, static_cast<qsizetype>(len));
    }
    return len;
}

struct HeaderSink {
    QByteArray statusLine;
    HeaderList headers;
};

size_t writeHeader(char* ptr, size_t size, size_t n, void* userdata) {
    auto* s = static_cast<HeaderSink*>(userdata);
    const size_t len = size * n;
    const QByteArray line = QByteArray(ptr, static_cast<qsizetype>(len)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or a 100 Continue) starts over.
        s->statusLine = line;
        s->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        s->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return len;
}

// Owns the header list until send returns or throws. curl keeps the pointer without copying the
// list, so the guard has to outlive the transfer.
struct SlistGuard {
    curl_slist* list = nullptr;
    ~SlistGuard() {
        if (list) curl_slist_free_all(list);
    }
    // curl copies the text, so a temporary line may be passed; the returned pointer is the head of
    // the list and must be stored.
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

struct MimeGuard {
    curl_mime* mime = nullptr;
    ~MimeGuard() {
        if (mime) curl_mime_free(mime);
    }
};

} // namespace

// CurlHandle is created here, so a libcurl that cannot be loaded shows up when the client is
// constructed, not at the first send.
HttpClient::HttpClient(Options options)
    : m_handle(std::make_unique<detail::CurlHandle>()), m_options(std::move(options)) {}

// Defined here because the header only forward-declares CurlHandle, and unique_ptr needs the
// complete type to delete it.
HttpClient::~HttpClient() = default;

// Works on the client's single handle, so one client must not run two sends at the same time.
HttpResponse HttpClient::send(const HttpRequest& rq) {
    checkWebAddress(rq.url, m_options.allowPlainHttp);
    // An unreadable upload is reported as a local error before the peer is contacted.
    for (const FormPart& p : rq.multipart) {
        if (p.file && !p.filePath.isEmpty() && !QFileInfo(p.filePath).isReadable())
            throw TransferError(
                    TransferError::Kind::Local,
                    QStringLiteral("Não foi possível abrir o arquivo %1").arg(p.filePath));
    }

    detail::CurlHandle& h = *m_handle;
    h.reset();
    // A copy, so per-request limits do not leak into later calls. With the default 120000 ms, a
    // request asking for 30000 gets 30000, and a download without its own limit gets 0.
    Options opt = m_options;
    if (rq.timeoutMs) opt.timeoutMs = *rq.timeoutMs;
    if (!rq.downloadTo.isEmpty() && !rq.timeoutMs)
        opt.timeoutMs = 0; // large files: the stall limit guards them
    detail::applyOptions(h, opt);
    CURL* c = h.get();

    const QByteArray url = QUrl(rq.url).toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // The same list governs redirects, so a client limited to https does not follow a redirect to
    // http. checkWebAddress sees just the first address.
    const char* protocols = m_options.allowPlainHttp ? "http,https" : "https";
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, m_options.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(m_options.maxRedirects));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Ivelo");

    SlistGuard headers;
    // An empty value removes the Expect header, so curl does not hold back a larger body waiting
    // for a 100 Continue.
    headers.add("Expect:");
    // Declared at function level because CURLOPT_POSTFIELDS stores the pointer without copying;
    // the bytes must live until the transfer ends.
    QByteArray body;
    MimeGuard mime;
    bool hasBody = false;
    // The first body form present wins, in the order json, form, multipart, raw body; the others
    // are ignored.
    if (rq.json) {
        body = rq.json->toJson(QJsonDocument::Compact);
        headers.add("Content-Type: application/json");
        hasBody = true;
    } else if (!rq.form.isEmpty()) {
        body = formEncode(rq.form);
        headers.add("Content-Type: application/x-www-form-urlencoded");
        hasBody = true;
    } else if (!rq.multipart.isEmpty()) {
        mime.mime = curl_mime_init(c);
        for (const FormPart& p : rq.multipart) {
            curl_mimepart* part = curl_mime_addpart(mime.mime);
            curl_mime_name(part, p.name.constData());
            if (p.file) {
                if (!p.filePath.isEmpty()) {
                    curl_mime_filedata(part, QFile::encodeName(p.filePath).constData());
                } else {
                    curl_mime_data(part, p.data.constData(), static_cast<size_t>(p.data.size()));
                }
                // Set after curl_mime_filedata, which fills in the local file's own name; this
                // call replaces it with the name chosen for the part.
                curl_mime_filename(part, p.fileName.toUtf8().constData());
                curl_mime_type(part,
                               (p.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                        : p.contentType)
                                       .constData());
            } else {
                curl_mime_data(part, p.value.constData(), static_cast<size_t>(p.value.size()));
                if (!p.contentType.isEmpty()) curl_mime_type(part, p.contentType.constData());
            }
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.mime);
    } else if (!rq.body.isEmpty() || rq.method == "POST" || rq.method == "PUT" ||
               rq.method == "PATCH") {
        body = rq.body;
        if (!rq.contentType.isEmpty()) headers.add("Content-Type: " + rq.contentType);
        hasBody = true;
    }
    if (hasBody) {
        // With an explicit size curl does not look for a terminating zero, so bodies may contain
        // zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    }
    const QByteArray method = rq.method.toUpper();
    // POST needs no branch, since setting the post fields or the multipart body already selects
    // it. PUT, DELETE or a GET with a body replace just the verb that curl sends.
    if (method == "GET" && !hasBody && !mime.mime) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (method != "POST") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    for (const auto& [k, v] : rq.headers) headers.add(k + ": " + v);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);

    QByteArray user, password;
    if (!rq.user.isEmpty()) {
        user = rq.user.toUtf8();
        password = rq.password.toUtf8();
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    Sink sink;
    sink.h = c;
    HeaderSink headerSink;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &headerSink);

    detail::Progress progress;
    detail::trackProgress(h, progress, !rq.multipart.isEmpty() || hasBody);
    // Separates a stop asked for by the caller's progress function from other aborts.
    bool progressAborted = false;
    auto tick = [&] {
        if (rq.progress && !rq.progress(progress.done, progress.total)) {
            progress.abort = true;
            progressAborted = true;
        }
    };
    // When the transfer runs inline, the tick is also attached to the transfer itself; runWatched
    // receives the same tick in either case.
    if (rq.progress && detail::runsInline()) progress.onTransferThread = tick;

    int code = CURLE_OK;
    bool committed = false;
    QString fileError;
    // A read may be stopped at any moment; anything else only until it has gone out.
    const bool leitura = method == "GET" || method == "HEAD";
    const QString espera =
            rq.waitText.isEmpty()
                    ? QStringLiteral("Aguardando resposta de %1...").arg(detail::hostPart(rq.url))
                    : rq.waitText;
    // The lambda does not throw on failure but leaves its result in code and fileError, which are
    // checked after runWatched returns.
    const bool interrompida = detail::runWatched(
            progress, espera, leitura,
            [&] {
                std::unique_ptr<QSaveFile> file;
                if (!rq.downloadTo.isEmpty()) {
                    file = std::make_unique<QSaveFile>(rq.downloadTo);
                    if (!file->open(QIODevice::WriteOnly)) {
                        fileError = file->errorString();
                        // code is still CURLE_OK here, so fileError is the sole sign that nothing
                        // was sent.
                        return;
                    }
                    sink.file = file.get();
                }
                code = curl_easy_perform(c);
                if (file) {
                    // QSaveFile writes to a temporary file and replaces the target on commit. A
                    // transfer cut short or a 404 takes a cancel branch, and an existing file
                    // keeps its old content.
                    if (code == CURLE_OK && sink.toFile) {
                        committed = file->commit();
                        if (!committed) fileError = file->errorString();
                    } else if (code == CURLE_OK && !sink.decided) {
                        // A 2xx answer without a body: an empty file.
                        long status = 0;
                        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
                        if (status >= 200 && status < 300) {
                            committed = file->commit();
                            if (!committed) fileError = file->errorString();
                        } else {
                            file->cancelWriting();
                        }
                    } else {
                        file->cancelWriting();
                    }
                    sink.file = nullptr;
                }
            },
            rq.progress ? std::function<void()>(tick) : std::function<void()>());

    // File errors come first: a failed write also makes curl return an error, whose text would
    // hide the real cause.
    if (!fileError.isEmpty())
        throw TransferError(TransferError::Kind::Local,
                            QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                    .arg(rq.downloadTo, fileError));
    if (sink.fileFailed)
        throw TransferError(
                TransferError::Kind::Local,
                QStringLiteral("Não foi possível gravar o arquivo %1").arg(rq.downloadTo));
    if (code == CURLE_ABORTED_BY_CALLBACK && (progressAborted || interrompida))
        throw TransferError(TransferError::Kind::Aborted, QStringLiteral("Transferência cancelada"),
                            code);
    detail::throwOnError(code, h.errorBuffer(), detail::hostPart(rq.url));

    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    r.statusLine = headerSink.statusLine;
    r.headers = headerSink.headers;
    r.body = sink.toFile ? QByteArray() : sink.body;
    // Counts what curl handed to writeBody, so it is filled in for file downloads too, where body
    // is empty.
    r.bytesReceived = sink.received;
    char* eff = nullptr;
    // The string belongs to the handle, so it is copied before the handle is used again.
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff)
        r.effectiveUrl = QString::fromUtf8(eff);
    return r;
}

HttpResponse HttpClient::get(const QString& url, const HeaderList& headers) {
    HttpRequest r = HttpRequest::get(url);
    r.headers = headers;
    return send(r);
}

// An empty field list still sends a POST, with an empty body, through the last body branch in
// send.
HttpResponse HttpClient::postForm(const QString& url, const QList<QPair<QString, QString>>& fields,
                                  const HeaderList& headers) {
    HttpRequest r = HttpRequest::post(url);
    r.form = fields;
    r.headers = headers;
    return send(r);
}

HttpResponse HttpClient::postMultipart(const QString& url, const QList<FormPart>& parts,
                                       const HeaderList& headers) {
    HttpRequest r = HttpRequest::post(url);
    r.multipart = parts;
    r.headers = headers;
    return send(r);
}

// The json member is set even for an empty document, so send takes the JSON branch and its content
// type.
HttpResponse HttpClient::postJson(const QString& url, const QJsonDocument& json,
                                  const HeaderList& headers) {
    HttpRequest r = HttpRequest::post(url);
    r.json = json;
    r.headers = headers;
    return send(r);
}

HttpResponse HttpClient::download(const QString& url, const QString& path,
                                  const ProgressFn& progress) {
    HttpRequest r = HttpRequest::get(url);
    r.downloadTo = path;
    r.progress = progress;
    // No time limit is set on the request, so send turns the whole-call limit off. For a non-2xx
    // status the HttpError carries the answer's body.
    HttpResponse resp = send(r);
    resp.raiseForStatus();
    return resp;
}

} // namespace net
