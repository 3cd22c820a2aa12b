/*
 * Serves scripted HTTP/1.1 replies over plain TCP or TLS on a thread of its own. A constructor
 * starts that thread and blocks until run() reports through a promise that it listens, or why it
 * cannot. From then on accept() gathers the bytes of a connection until parse() finds a whole
 * request, stores the record, and answer() writes the reply that responseFor() picks. The script
 * and the records are shared with the test's thread under one mutex. A connection carries one
 * request and is then closed.
 */
#include "FakeHttpServer.h"
#include "TestCertificates.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <future>

namespace fakes {

// ------------------------------------------------------------------ records

QByteArray HttpRequestRecord::header(const QByteArray& name) const {
    // A repeated header yields its first value, in the order it was sent.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

QList<QPair<QString, QString>> HttpRequestRecord::formFields() const {
    QList<QPair<QString, QString>> out;
    // Splitting comes before decoding, so an encoded & or = stays inside its value. The plus signs
    // are turned into spaces first for the same reason: "a=1%2B2+3&b" gives ("a", "1+2 3") and
    // ("b", "").
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append(qMakePair(QUrl::fromPercentEncoding(k), QUrl::fromPercentEncoding(v)));
    }
    return out;
}

// The pointer leads into this record's own list, so it is good only while the record lives and its
// parts stay unchanged. Names are compared with their case.
const HttpPart* HttpRequestRecord::part(const QByteArray& name) const {
    for (const HttpPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

QList<QByteArray> HttpRequestRecord::partNames() const {
    QList<QByteArray> names;
    for (const HttpPart& p : parts) names << p.name;
    return names;
}

static QByteArray reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Request Entity Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

FakeResponse FakeResponse::text(const QByteArray& body, int status) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

FakeResponse FakeResponse::json(const QJsonDocument& doc, int status) {
    FakeResponse r;
    r.status = status;
    r.body = doc.toJson(QJsonDocument::Compact);
    r.header("Content-Type", "application/json");
    return r;
}

FakeResponse FakeResponse::withStatus(int status, const QByteArray& body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// ------------------------------------------------------------------ parsing

namespace {

// name="x"; filename="y" of a Content-Disposition or Content-Type value.
QList<QPair<QByteArray, QByteArray>> headerParams(const QByteArray& value) {
    // Whatever stands before the first semicolon is skipped. For form-data; name="a;b"; filename=x
    // the result is (name, a;b) and (filename, x), since a semicolon within quotes does not end a
    // value.
    QList<QPair<QByteArray, QByteArray>> out;
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        while (i < value.size() && value.at(i) == ' ') ++i;
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0) break;
        const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        QByteArray v;
        if (j < value.size() && value.at(j) == '"') {
            ++j;
            while (j < value.size() && value.at(j) != '"') {
                // A backslash is dropped and the character after it taken as it is, so an escaped
                // quote does not close the value.
                if (value.at(j) == '\\' && j + 1 < value.size()) ++j;
                v += value.at(j);
                ++j;
            }
            // Steps over the closing quote, so that the search for the next semicolon starts
            // outside the value.
            ++j;
        } else {
            while (j < value.size() && value.at(j) != ';') v += value.at(j++);
            v = v.trimmed();
        }
        out.append(qMakePair(key, v));
        i = value.indexOf(';', j);
    }
    return out;
}

// The found flag tells an absent parameter from an empty one: filename="" returns an empty value
// with found set to true.
QByteArray paramValue(const QList<QPair<QByteArray, QByteArray>>& params, const QByteArray& key,
                      bool* found = nullptr) {
    for (const auto& [k, v] : params)
        if (k == key) {
            if (found) *found = true;
            return v;
        }
    if (found) *found = false;
    return {};
}

QList<HttpPart> parseMultipart(const QByteArray& body, const QByteArray& boundary) {
    QList<HttpPart> parts;
    const QByteArray delim = "--" + boundary;
    qsizetype pos = body.indexOf(delim);
    while (pos >= 0) {
        // At the top of each round pos stands on a delimiter. Two dashes right after it mark the
        // end of the body.
        pos += delim.size();
        if (body.mid(pos, 2) == "--") break;
        if (body.mid(pos, 2) == "\r\n") pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // part's data. A part with no delimiter after it is not added.
        const qsizetype next = body.indexOf("\r\n" + delim, pos);
        if (next < 0) break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        HttpPart part;
        const QByteArray head = headerEnd < 0 ? QByteArray() : chunk.left(headerEnd);
        // Without a blank line there are no headers to read, and the whole chunk counts as data.
        part.data = headerEnd < 0 ? chunk : chunk.mid(headerEnd + 4);
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray k = l.left(colon).trimmed();
            const QByteArray v = l.mid(colon + 1).trimmed();
            part.headers.append({k, v});
            if (k.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                const auto params = headerParams(v);
                part.name = paramValue(params, "name");
                part.fileName =
                        QString::fromUtf8(paramValue(params, "filename", &part.hasFileName));
            } else if (k.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = v;
            }
        }
        parts << part;
        // Skips only the line break, which leaves pos on the next delimiter as the loop expects.
        pos = next + 2;
    }
    return parts;
}

// The path is compared exactly, with case, against the decoded path. The query plays no part in
// the match.
bool matches(const QByteArray& m, const QString& p, const HttpRequestRecord& r) {
    return (m == "*" || m.compare(r.method, Qt::CaseInsensitive) == 0) &&
           (p == QLatin1String("*") || p == r.path);
}

struct Scripted {
    QByteArray method;
    QString path;
    FakeResponse response;
};

} // namespace

// ------------------------------------------------------------------ server

class FakeHttpServer::Impl : public QThread {
public:
    // These three are set before the thread starts, and run() reads them without a lock.
    bool tls = false;
    QString certFile, keyFile;
    // Every way through run() sets this exactly once; startServer() would block for good on a path
    // that did not.
    std::promise<QString> ready; // empty text: listening
    quint16 port = 0;
    QString error;

    // Guards the queue, routes, handler and records below, which both threads use.
    mutable QMutex mutex;
    std::deque<Scripted> queue;
    QList<Scripted> routes;
    FakeHandler handler;
    QList<HttpRequestRecord> records;

    void run() override {
        // Created inside run() so that the server and its sockets belong to this thread and their
        // signals are handled by its event loop.
        std::unique_ptr<QTcpServer> server;
        if (tls) {
            auto ssl = std::make_unique<QSslServer>();
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            const auto certs = QSslCertificate::fromPath(certFile);
            QFile keyIn(keyFile);
            keyIn.open(QIODevice::ReadOnly);
            const QSslKey key(&keyIn, QSsl::Ec, QSsl::Pem);
            if (certs.isEmpty() || key.isNull()) {
                ready.set_value(QStringLiteral("certificado de teste ilegível"));
                return;
            }
            conf.setLocalCertificate(certs.first());
            conf.setPrivateKey(key);
            // The client is not asked for a certificate of its own.
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(conf);
            server = std::move(ssl);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        // Port 0 lets the system choose a free port, so several servers can run side by side.
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            ready.set_value(server->errorString().isEmpty() ? QStringLiteral("listen failed")
                                                            : server->errorString());
            return;
        }
        // Stored before the promise is set, so the port is already there when the waiting
        // constructor goes on.
        port = server->serverPort();
        QTcpServer* srv = server.get();
        QObject::connect(srv, &QTcpServer::pendingConnectionAvailable, srv, [this, srv] {
            while (QTcpSocket* s = srv->nextPendingConnection()) accept(s);
        });
        ready.set_value(QString());
        exec();
        // Destroyed here, once the event loop has ended, because the server must go on the thread
        // that owns it.
        server.reset();
    }

    void accept(QTcpSocket* s) {
        // The three shared values are the state of one connection; the readyRead slot holds them,
        // so they last as long as the socket's connection to it.
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        auto needed = std::make_shared<qint64>(-1); // whole request size once the headers tell it
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, done, needed] {
            // Bytes that arrive after the request was taken are read and thrown away, so one
            // connection never produces a second record.
            if (*done) {
                s->readAll();
                return;
            }
            buffer->append(s->readAll());
            if (*needed < 0) {
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0) return;
                const QByteArray head = buffer->left(headEnd).toLower();
                // The leading line break makes the name match only at the start of a header line.
                // It brings the searched text to 16 characters, so the value starts at cl + 16.
                // With 120 bytes before the blank line and a length of 50, the request is whole at
                // 120 + 4 + 50 = 174 bytes.
                const qsizetype cl = head.indexOf("\ncontent-length:");
                if (cl >= 0 && !head.contains("chunked")) {
                    const qsizetype eol = head.indexOf('\n', cl + 1);
                    const qint64 len =
                            head.mid(cl + 16, eol < 0 ? -1 : eol - cl - 16).trimmed().toLongLong();
                    *needed = headEnd + 4 + len;
                }
            }
            // Saves parsing a large body again at each arrival. A chunked request has no known
            // size, so parse() is tried each time more bytes come in.
            if (*needed >= 0 && buffer->size() < *needed) return;
            // A fresh record for each try, so headers from an incomplete parse do not pile up.
            HttpRequestRecord rec;
            if (!parse(*buffer, rec)) return;
            *done = true;
            {
                // Stored before the answer goes out, so a test that has its reply already finds
                // the request in the records.
                QMutexLocker lock(&mutex);
                records << rec;
            }
            answer(s, rec);
        });
        // Bytes that came with the handshake are already waiting.
        if (s->bytesAvailable() > 0)
            QMetaObject::invokeMethod(s, "readyRead", Qt::QueuedConnection);
    }

    // True once a whole request is in the buffer.
    static bool parse(const QByteArray& buf, HttpRequestRecord& r) {
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0) return false;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray l = lines[i].trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0) r.headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        const QByteArray rest = buf.mid(headEnd + 4);
        if (r.header("Transfer-Encoding").toLower().contains("chunked")) {
            QByteArray body;
            qsizetype pos = 0;
            // Chunk sizes are hexadecimal. For "5\r\nhello\r\n0\r\n" the data starts at 3, and pos
            // moves on to 3 + 5 + 2 = 10, where the size 0 ends the body. A chunk that is not all
            // there yet returns false, and the caller waits for more.
            for (;;) {
                const qsizetype eol = rest.indexOf("\r\n", pos);
                if (eol < 0) return false;
                bool ok = false;
                const qint64 size =
                        rest.mid(pos, eol - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok) return false;
                pos = eol + 2;
                if (size == 0) break;
                if (rest.size() < pos + size + 2) return false;
                body += rest.mid(pos, size);
                pos += size + 2;
            }
            r.body = body;
        } else {
            // A missing Content-Length reads as 0, which gives an empty body and a request that is
            // complete after its headers.
            const qint64 length = r.header("Content-Length").toLongLong();
            if (rest.size() < length) return false;
            r.body = rest.left(length);
        }
        const QUrl u(QString::fromLatin1(r.target));
        r.path = u.path(QUrl::FullyDecoded);
        r.query = QUrlQuery(u.query(QUrl::FullyDecoded));
        const QByteArray ct = r.header("Content-Type");
        if (ct.toLower().startsWith("multipart/form-data"))
            r.parts = parseMultipart(r.body, paramValue(headerParams(ct), "boundary"));
        return true;
    }

    FakeResponse responseFor(const HttpRequestRecord& r) {
        FakeHandler h;
        {
            QMutexLocker lock(&mutex);
            for (auto it = queue.begin(); it != queue.end(); ++it)
                if (matches(it->method, it->path, r)) {
                    // Copied before the erase, which destroys the queued element.
                    FakeResponse resp = it->response;
                    queue.erase(it);
                    return resp;
                }
            for (const Scripted& s : routes)
                if (matches(s.method, s.path, r)) return s.response;
            // The handler is copied out and called after the lock is released. It may therefore
            // use the server's own methods, such as requests(), which would deadlock on this mutex
            // otherwise.
            h = handler;
        }
        if (h) return h(r);
        return FakeResponse::withStatus(404, "not scripted");
    }

    void answer(QTcpSocket* s, const HttpRequestRecord& r) {
        const FakeResponse resp = responseFor(r);
        // A delayed answer can come due after the client has hung up and the socket was deleted;
        // the pointer is then null and nothing is sent.
        QPointer<QTcpSocket> socket(s);
        auto send = [socket, resp] {
            if (!socket) return;
            if (resp.dropWithoutAnswer) {
                socket->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' +
                             (resp.reason.isEmpty() ? reasonFor(resp.status) : resp.reason) +
                             "\r\n";
            for (const auto& [k, v] : resp.headers) out += k + ": " + v + "\r\n";
            // Chunked wins over contentLength, so the two headers are never sent together.
            if (resp.chunked)
                out += "Transfer-Encoding: chunked\r\n";
            else if (resp.contentLength)
                out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            if (resp.chunked) {
                // Two chunks make the client join pieces: 5 bytes go out as 2 and 3. An empty half
                // is left out, because a chunk of size 0 would end the body.
                const qsizetype half = resp.body.size() / 2;
                for (const QByteArray& piece : {resp.body.left(half), resp.body.mid(half)})
                    if (!piece.isEmpty())
                        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
                out += "0\r\n\r\n";
            } else if (resp.dropAfterBodyBytes >= 0) {
                out += resp.body.left(resp.dropAfterBodyBytes);
            } else {
                out += resp.body;
            }
            socket->write(out);
            // Closes only after the pending bytes are written, unlike the abort() above, which
            // discards them.
            socket->disconnectFromHost();
        };
        // The timer leaves the event loop free, so other connections are answered during the
        // delay.
        if (resp.delayMs > 0)
            QTimer::singleShot(resp.delayMs, s, send);
        else
            send();
    }
};

static std::unique_ptr<FakeHttpServer::Impl> startServer(bool tls, const QString& cert,
                                                         const QString& key) {
    auto d = std::make_unique<FakeHttpServer::Impl>();
    d->tls = tls;
    d->certFile = cert;
    d->keyFile = key;
    auto started = d->ready.get_future();
    d->start();
    d->error = started.get();
    // After a failed start run() is already returning; waiting lets the thread finish before
    // anyone uses or destroys the object.
    if (!d->error.isEmpty()) d->wait();
    return d;
}

FakeHttpServer::FakeHttpServer() : d(startServer(false, {}, {})) {}

FakeHttpServer::FakeHttpServer(const TestCertificates& tls)
    : d(startServer(true, tls.certFile, tls.keyFile)) {
    // The certificate error replaces the one from the start, as it is the cause.
    if (!tls.ok()) d->error = tls.error;
}

FakeHttpServer::~FakeHttpServer() {
    // The thread has to end before Impl is destroyed, since it works on Impl's members and a
    // QThread must not be destroyed while running.
    d->quit();
    d->wait();
}

bool FakeHttpServer::listening() const { return d->error.isEmpty() && d->port != 0; }
QString FakeHttpServer::error() const { return d->error; }
quint16 FakeHttpServer::port() const { return d->port; }

QString FakeHttpServer::baseUrl() const {
    return (d->tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(d->port);
}

QString FakeHttpServer::url(const QString& path) const { return baseUrl() + path; }

void FakeHttpServer::route(const QByteArray& method, const QString& path,
                           const FakeResponse& response) {
    QMutexLocker lock(&d->mutex);
    // A second call for the same method and path replaces the answer in place. "*" is compared as
    // plain text here, so a wildcard route and a specific one can both exist, and the earlier one
    // wins.
    for (Scripted& s : d->routes)
        if (s.method == method && s.path == path) {
            s.response = response;
            return;
        }
    d->routes.append({method, path, response});
}

void FakeHttpServer::enqueue(const QByteArray& method, const QString& path,
                             const FakeResponse& response) {
    QMutexLocker lock(&d->mutex);
    d->queue.push_back({method, path, response});
}

void FakeHttpServer::setHandler(FakeHandler handler) {
    QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}

QList<HttpRequestRecord> FakeHttpServer::requests() const {
    QMutexLocker lock(&d->mutex);
    // The caller gets a copy and can go through it while new requests are being recorded.
    return d->records;
}

int FakeHttpServer::requestCount() const {
    QMutexLocker lock(&d->mutex);
    return static_cast<int>(d->records.size());
}

HttpRequestRecord FakeHttpServer::lastRequest() const {
    QMutexLocker lock(&d->mutex);
    return d->records.isEmpty() ? HttpRequestRecord{} : d->records.last();
}

void FakeHttpServer::clearRequests() {
    QMutexLocker lock(&d->mutex);
    // Only the records go; queued answers, routes and the handler stay.
    d->records.clear();
}

} // namespace fakes
