#pragma once
// HTTP(S) calls to outside peers: GET and POST with form, multipart or JSON
// bodies, custom headers, downloads into a file with progress. Every call has
// time-outs; certificates are verified. On the main thread the call runs on a
// worker thread while the window keeps painting.
#include "NetError.h"
#include "NetOptions.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace net {

namespace detail {
class CurlHandle;
}

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body. Parts are sent in list order.
struct FormPart {
    QByteArray name;
    QByteArray value;       // a text field
    QString filePath;       // a file part read from disk...
    QByteArray data;        // ...or from these bytes (with fileName set)
    QString fileName;       // the name a file part carries
    QByteArray contentType; // file parts default to application/octet-stream
    bool file = false;

    static FormPart field(const QByteArray& name, const QString& value);
    static FormPart fromFile(const QByteArray& name, const QString& path,
                             const QString& fileName = {},
                             const QByteArray& contentType = "application/octet-stream");
    static FormPart fromData(const QByteArray& name, const QByteArray& data,
                             const QString& fileName,
                             const QByteArray& contentType = "application/octet-stream");
};

// Called on the caller's thread while a transfer runs (and once at its end);
// returning false aborts it. `total` is 0 while unknown (no Content-Length).
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    HeaderList headers;
    // The body: at most one of the four.
    QByteArray body;
    QByteArray contentType;              // with `body`
    QList<QPair<QString, QString>> form; // application/x-www-form-urlencoded
    QList<FormPart> multipart;           // multipart/form-data
    std::optional<QJsonDocument> json;   // application/json
    // Basic authentication (never logged).
    QString user;
    QString password;
    // Writes a 2xx answer's body into this file (replaced only when the whole
    // body arrived); other answers keep their body in memory.
    QString downloadTo;
    ProgressFn progress;
    std::optional<int> timeoutMs; // overrides the client's whole-call limit
    // What the user is told while a call on the main thread lasts (Espera.h);
    // "Aguardando resposta de <host>" when empty.
    QString waitText;

    static HttpRequest get(const QString& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }
    static HttpRequest post(const QString& url) {
        HttpRequest r;
        r.method = "POST";
        r.url = url;
        return r;
    }
    HttpRequest& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

struct HttpResponse {
    int status = 0;
    QByteArray statusLine; // "HTTP/1.1 404 Not Found"
    HeaderList headers;    // of the final answer (after redirects)
    QByteArray body;       // empty when written into a file
    QString effectiveUrl;
    qint64 bytesReceived = 0;

    bool ok() const { return status >= 200 && status < 300; }
    // The last header of that name, case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    // Throws HttpError (message = the status line) unless ok().
    void raiseForStatus() const;
};

class HttpClient {
public:
    explicit HttpClient(Options options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Options& options() { return m_options; }
    const Options& options() const { return m_options; }

    // Any HTTP status comes back as a response; a transport failure throws
    // TransferError (or ProtocolError for a refused address).
    HttpResponse send(const HttpRequest& request);

    HttpResponse get(const QString& url, const HeaderList& headers = {});
    HttpResponse postForm(const QString& url, const QList<QPair<QString, QString>>& fields,
                          const HeaderList& headers = {});
    HttpResponse postMultipart(const QString& url, const QList<FormPart>& parts,
                               const HeaderList& headers = {});
    HttpResponse postJson(const QString& url, const QJsonDocument& json,
                          const HeaderList& headers = {});
    // GET into `path`; throws HttpError for a non-2xx answer (the file is then untouched).
    HttpResponse download(const QString& url, const QString& path, const ProgressFn& progress = {});

private:
    std::unique_ptr<detail::CurlHandle> m_handle;
    Options m_options;
};

// base + "/" + path without doubled or missing slashes.
QString joinUrl(const QString& base, const QString& path);
// A path segment or file name percent-encoded for an address.
QString encodePathSegment(const QString& segment);
// key=value&... with every reserved character percent-encoded (UTF-8).
QByteArray formEncode(const QList<QPair<QString, QString>>& fields);
// Throws ProtocolError when the address is not http(s), or is plain http
// and `allowPlainHttp` is false.
void checkWebAddress(const QString& url, bool allowPlainHttp);

} // namespace net
