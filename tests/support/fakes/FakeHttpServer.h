#pragma once
// An HTTP(S) server on 127.0.0.1 and a free port, scripted by the test: it
// records every request (multipart parts included) and answers from the
// script. It runs on a thread of its own, so it answers whatever thread the
// client under test blocks.
//
// Answer order for a request: the first queued one-shot answer whose method
// and path match, else the standing route of that method and path, else the
// handler, else 404. Method "*" and path "*" match anything.
#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <memory>

struct TestCertificates;

namespace fakes {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpPart {
    QByteArray name;
    QString fileName; // empty for plain fields
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
    HeaderList headers;
    QString text() const { return QString::fromUtf8(data); }
};

struct HttpRequestRecord {
    QByteArray method;
    QByteArray target; // as sent: "/a%20b?x=1"
    QString path;      // decoded path without the query
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QList<HttpPart> parts; // multipart/form-data bodies, in order

    QByteArray header(const QByteArray& name) const;   // case-insensitive, empty when absent
    QList<QPair<QString, QString>> formFields() const; // x-www-form-urlencoded bodies
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    const HttpPart* part(const QByteArray& name) const;
    QList<QByteArray> partNames() const;
};

struct FakeResponse {
    int status = 200;
    QByteArray reason; // empty: the usual phrase of the status
    HeaderList headers;
    QByteArray body;
    int delayMs = 0;                // wait before answering (time-out tests)
    bool contentLength = true;      // false: the body ends when the connection closes
    bool chunked = false;           // Transfer-Encoding: chunked
    bool dropWithoutAnswer = false; // close the connection instead of answering
    qint64 dropAfterBodyBytes = -1; // announce the whole body, send this much, close

    static FakeResponse text(const QByteArray& body, int status = 200);
    static FakeResponse json(const QJsonDocument& doc, int status = 200);
    static FakeResponse withStatus(int status, const QByteArray& body = {});
    FakeResponse& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

using FakeHandler = std::function<FakeResponse(const HttpRequestRecord&)>;

class FakeHttpServer {
public:
    FakeHttpServer();                                     // http://
    explicit FakeHttpServer(const TestCertificates& tls); // https:// with the test certificate
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    bool listening() const;
    QString error() const;
    quint16 port() const;
    QString baseUrl() const;                // "http://127.0.0.1:<port>"
    QString url(const QString& path) const; // baseUrl() + path

    void route(const QByteArray& method, const QString& path, const FakeResponse& response);
    void enqueue(const QByteArray& method, const QString& path, const FakeResponse& response);
    // Runs on the server's thread; guard what it shares with the test.
    void setHandler(FakeHandler handler);

    QList<HttpRequestRecord> requests() const;
    int requestCount() const;
    HttpRequestRecord lastRequest() const; // an empty record when none came
    void clearRequests();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace fakes
