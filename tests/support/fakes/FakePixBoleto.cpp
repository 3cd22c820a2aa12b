/*
 * Answers POSTs below one fixed path with a single current reply, and gives the fields of the
 * request back to the test. The reply and its delay are kept apart, and each setter ends in
 * instala(), which hands the server a new handler with a copy of both. The fields travel in the
 * path itself, separated by commas, so campos() reads them from the raw target.
 */
#include "FakePixBoleto.h"
#include "TestCertificates.h"

#include <QJsonObject>
#include <QUrl>

namespace fakes {

FakePixBoleto::FakePixBoleto() : m_server(TestCertificates::instance()) {
    QJsonObject o;
    o.insert(QStringLiteral("codQrcode"), QString());
    o.insert(QStringLiteral("codUrlQrcode"), QString());
    m_resposta = FakeResponse::json(QJsonDocument(o));
    // Installed at once, so a POST that comes before registra() or responde() gets a 200 with both
    // keys.
    instala();
}

bool FakePixBoleto::ok() const { return TestCertificates::instance().ok() && m_server.listening(); }
QString FakePixBoleto::error() const {
    // A certificate problem is reported first, ahead of the server's own error.
    return TestCertificates::instance().ok() ? m_server.error()
                                             : TestCertificates::instance().error;
}

QString FakePixBoleto::enderecoServico() const { return m_server.baseUrl() + Caminho; }

QString FakePixBoleto::enderecoRecusado() {
    // A port that was free a moment ago and that nobody listens on now.
    quint16 porta = 0;
    {
        // The inner scope destroys this server, which frees its port before the address is built.
        FakeHttpServer fechado;
        porta = fechado.port();
    }
    return QStringLiteral("https://127.0.0.1:%1").arg(porta) + Caminho;
}

QString FakePixBoleto::caFile() { return TestCertificates::instance().caFile; }

void FakePixBoleto::registra(const QString& codQrcode, const QString& codUrlQrcode) {
    QJsonObject o;
    o.insert(QStringLiteral("codQrcode"), codQrcode);
    o.insert(QStringLiteral("codUrlQrcode"), codUrlQrcode);
    m_resposta = FakeResponse::json(QJsonDocument(o));
    instala();
}

void FakePixBoleto::responde(int status, const QByteArray& body, const QByteArray& contentType) {
    m_resposta = FakeResponse::withStatus(status, body);
    m_resposta.header("Content-Type", contentType);
    instala();
}

void FakePixBoleto::demora(int delayMs) {
    // Kept outside the reply, so the delay also holds for replies set later, until it is changed.
    m_delayMs = delayMs;
    instala();
}

void FakePixBoleto::instala() {
    FakeResponse r = m_resposta;
    r.delayMs = m_delayMs;
    const QString prefixo = Caminho;
    // The handler runs on the server's thread, so it captures copies and never touches the
    // members. A change to m_resposta or m_delayMs has no effect until this method runs again.
    m_server.setHandler([r, prefixo](const HttpRequestRecord& rq) {
        // Other requests get their 404 without the delay, but they are recorded and count in
        // pedidos().
        if (rq.method != "POST" || !rq.path.startsWith(prefixo))
            return FakeResponse::withStatus(404);
        return r;
    });
}

int FakePixBoleto::pedidos() const { return m_server.requestCount(); }

HttpRequestRecord FakePixBoleto::ultimo() const { return m_server.lastRequest(); }

QByteArray FakePixBoleto::alvoBruto() const {
    const QByteArray alvo = m_server.lastRequest().target;
    const QByteArray prefixo = Caminho.toLatin1();
    // The target stays percent-encoded; one without the prefix is returned whole.
    return alvo.startsWith(prefixo) ? alvo.mid(prefixo.size()) : alvo;
}

QStringList FakePixBoleto::campos() const {
    QStringList out;
    // Split first and decoded afterwards, so an encoded comma stays in its field: "a%2Cb,c" gives
    // "a,b" and "c".
    for (const QByteArray& c : alvoBruto().split(','))
        out << QString::fromUtf8(QByteArray::fromPercentEncoding(c));
    return out;
}

} // namespace fakes
