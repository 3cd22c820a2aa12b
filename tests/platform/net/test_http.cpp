#include "NetTestUtil.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "core/IndicadorEspera.h"
#include "platform/net/Espera.h"
#include "platform/net/HttpClient.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using fakes::FakeHttpServer;
using fakes::FakeResponse;
using net::HttpClient;
using net::HttpRequest;

namespace {

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()) << server.error().toStdString(); }
    FakeHttpServer server;
    HttpClient client{quick()};
    QTemporaryDir dir;
};

} // namespace

TEST_F(HttpTest, GetSendsHeadersAndReturnsStatusHeadersAndBody) {
    server.route("GET", QStringLiteral("/consulta"),
                 FakeResponse::text("corpo", 201).header("X-Lote", "42"));
    HttpRequest rq =
            HttpRequest::get(server.url(QStringLiteral("/consulta?cep=60000-000&nome=Jos%C3%A9")));
    rq.header("Authorization", "Token abc");
    const net::HttpResponse r = client.send(rq);
    EXPECT_EQ(r.status, 201);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.body, QByteArray("corpo"));
    EXPECT_EQ(r.header("x-lote"), QByteArray("42"));
    EXPECT_EQ(r.statusLine, QByteArray("HTTP/1.1 201 Created"));
    const auto req = server.lastRequest();
    EXPECT_EQ(req.method, QByteArray("GET"));
    EXPECT_EQ(req.path, QStringLiteral("/consulta"));
    EXPECT_EQ(req.query.queryItemValue(QStringLiteral("nome"), QUrl::FullyDecoded),
              QStringLiteral("José"));
    EXPECT_EQ(req.header("Authorization"), QByteArray("Token abc"));
}

TEST_F(HttpTest, BodiesArriveAsSent) {
    server.route("*", QStringLiteral("*"), FakeResponse::text("ok"));

    client.postForm(server.url(QStringLiteral("/form")),
                    {{QStringLiteral("nome"), QStringLiteral("Ana & Zé = 100%")},
                     {QStringLiteral("cidade"), QStringLiteral("São Luís")}});
    auto req = server.lastRequest();
    EXPECT_EQ(req.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const auto fields = req.formFields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].second, QStringLiteral("Ana & Zé = 100%"));
    EXPECT_EQ(fields[1].second, QStringLiteral("São Luís"));

    QJsonObject o;
    o.insert(QStringLiteral("valor"), 12.5);
    o.insert(QStringLiteral("descricao"), QStringLiteral("Lente \"multifocal\""));
    client.postJson(server.url(QStringLiteral("/json")), QJsonDocument(o));
    req = server.lastRequest();
    EXPECT_EQ(req.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(req.json().object(), o);

    const QString file = dir.filePath(QStringLiteral("nota.xml"));
    writeFile(file, "<nfe/>");
    client.postMultipart(server.url(QStringLiteral("/upload")),
                         {net::FormPart::fromFile("File", file),
                          net::FormPart::field("nmArquivo", QStringLiteral("nota.xml")),
                          net::FormPart::fromData("Extra", "abc", QStringLiteral("extra.bin"),
                                                  "application/pdf")});
    req = server.lastRequest();
    ASSERT_EQ(req.partNames(), (QList<QByteArray>{"File", "nmArquivo", "Extra"}));
    EXPECT_EQ(req.parts[0].fileName, QStringLiteral("nota.xml"));
    EXPECT_EQ(req.parts[0].contentType, QByteArray("application/octet-stream"));
    EXPECT_EQ(req.parts[0].data, QByteArray("<nfe/>"));
    EXPECT_FALSE(req.parts[1].hasFileName);
    EXPECT_EQ(req.parts[1].text(), QStringLiteral("nota.xml"));
    EXPECT_EQ(req.parts[2].contentType, QByteArray("application/pdf"));
}

TEST_F(HttpTest, ErrorStatusComesBackAndRaisesOnRequest) {
    server.route("GET", QStringLiteral("/falta"), FakeResponse::withStatus(404, "sumiu"));
    const auto r = client.get(server.url(QStringLiteral("/falta")));
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.body, QByteArray("sumiu"));
    try {
        r.raiseForStatus();
        FAIL() << "no error raised";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 404 Not Found"));
    }
}

TEST_F(HttpTest, DownloadsWhateverWayTheBodyEnds) {
    QByteArray payload;
    for (int i = 0; i < 200000; ++i) payload += static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        bool contentLength;
        bool chunked;
    };
    const Case cases[] = {
            {"with Content-Length", true, false},
            {"closed connection ends the body", false, false},
            {"chunked", false, true},
    };
    for (const Case& c : cases) {
        FakeResponse resp = FakeResponse::text(payload);
        resp.contentLength = c.contentLength;
        resp.chunked = c.chunked;
        server.enqueue("GET", QStringLiteral("/arquivo.bin"), resp);
        const QString target = dir.filePath(QStringLiteral("baixado.bin"));
        QFile::remove(target);
        qint64 lastDone = -1, lastTotal = -1;
        client.download(server.url(QStringLiteral("/arquivo.bin")), target,
                        [&](qint64 done, qint64 total) {
                            lastDone = done;
                            lastTotal = total;
                            return true;
                        });
        EXPECT_EQ(readAll(target), payload) << c.name;
        EXPECT_EQ(lastDone, payload.size()) << c.name;
        EXPECT_EQ(lastTotal, c.contentLength ? payload.size() : 0) << c.name;
    }
}

TEST_F(HttpTest, FailedDownloadLeavesTheOldFile) {
    const QString target = dir.filePath(QStringLiteral("anterior.txt"));
    struct Case {
        const char* name;
        FakeResponse response;
    };
    FakeResponse partial = FakeResponse::text(QByteArray(50000, 'x'));
    partial.dropAfterBodyBytes = 1000;
    FakeResponse dropped;
    dropped.dropWithoutAnswer = true;
    const Case cases[] = {
            {"error status", FakeResponse::withStatus(500, "falhou")},
            {"connection dropped mid-body", partial},
            {"connection dropped before answering", dropped},
    };
    for (const Case& c : cases) {
        writeFile(target, "conteudo anterior");
        server.enqueue("GET", QStringLiteral("/x"), c.response);
        EXPECT_ANY_THROW(client.download(server.url(QStringLiteral("/x")), target)) << c.name;
        EXPECT_EQ(readAll(target), QByteArray("conteudo anterior")) << c.name;
    }
}

TEST_F(HttpTest, TransportFailuresRaiseNetworkErrors) {
    FakeResponse slow = FakeResponse::text("tarde");
    slow.delayMs = 5000;
    server.route("GET", QStringLiteral("/lento"), slow);
    FakeResponse dropped;
    dropped.dropWithoutAnswer = true;
    server.route("GET", QStringLiteral("/cai"), dropped);

    HttpRequest timeout = HttpRequest::get(server.url(QStringLiteral("/lento")));
    timeout.timeoutMs = 300;
    try {
        client.send(timeout);
        FAIL() << "no time-out";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Timeout);
        EXPECT_EQ(e.ClassName(), QStringLiteral("ENetworkError"));
    }
    EXPECT_THROW(client.get(server.url(QStringLiteral("/cai"))), net::TransferError);

    quint16 closedPort;
    {
        FakeHttpServer gone;
        closedPort = gone.port();
    }
    try {
        client.get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
        FAIL() << "connected to a closed port";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Connect);
    }
}

TEST_F(HttpTest, WindowKeepsProcessingEventsWhileACallWaits) {
    FakeResponse slow = FakeResponse::text("pronto");
    slow.delayMs = 400;
    server.route("GET", QStringLiteral("/lento"), slow);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const auto r = client.get(server.url(QStringLiteral("/lento")));
    EXPECT_EQ(r.body, QByteArray("pronto"));
    EXPECT_GT(ticks, 0) << "the event loop did not run during the call";
}

TEST_F(HttpTest, ProgressCanCancelATransfer) {
    FakeResponse big = FakeResponse::text(QByteArray(4 * 1024 * 1024, 'z'));
    big.delayMs = 200;
    server.route("GET", QStringLiteral("/grande"), big);
    const QString target = dir.filePath(QStringLiteral("grande.bin"));
    try {
        client.download(server.url(QStringLiteral("/grande")), target,
                        [](qint64, qint64) { return false; });
        FAIL() << "not cancelled";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Aborted);
    }
    EXPECT_FALSE(QFile::exists(target));
}

namespace {
// Stands for the program's wait indicator: records what it is told and
// presses "Cancelar" when told to.
class IndicadorGravado : public net::IndicadorEspera {
public:
    // When the user presses "Cancelar": as soon as the window shows, or once
    // the request has gone out (when it must do nothing).
    enum Quando { AoVer, DepoisDeEnviado };
    explicit IndicadorGravado(Quando quando) : m_quando(quando) {
        net::instalaIndicadorEspera(this);
        net::setAtrasoIndicadorMs(0);
    }
    ~IndicadorGravado() override {
        net::instalaIndicadorEspera(nullptr);
        net::setAtrasoIndicadorMs(1000);
    }
    void mostra(const QString& oQue, const std::function<void()>& cancela) override {
        mostrados << oQue;
        m_cancela = cancela;
    }
    void atualiza(bool podeCancelar) override {
        estados << podeCancelar;
        if (!m_cancela) return;
        if ((m_quando == AoVer && estados.size() == 1) ||
            (m_quando == DepoisDeEnviado && !podeCancelar))
            m_cancela();
    }
    void esconde() override { ++escondido; }
    QStringList mostrados;
    QList<bool> estados;
    int escondido = 0;

private:
    Quando m_quando;
    std::function<void()> m_cancela;
};
} // namespace

// A read that lasts shows what it awaits and the user may stop it at any moment.
TEST_F(HttpTest, AReadThatLastsShowsItsWaitAndCanBeStopped) {
    FakeResponse mudo = FakeResponse::text("tarde demais");
    mudo.delayMs = 60000;
    server.route("GET", QStringLiteral("/mudo"), mudo);
    IndicadorGravado indicador(IndicadorGravado::AoVer);
    HttpRequest rq = HttpRequest::get(server.url(QStringLiteral("/mudo")));
    rq.waitText = QStringLiteral("Consultando o serviço de teste...");
    try {
        client.send(rq);
        FAIL() << "not stopped";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Aborted);
    }
    EXPECT_EQ(indicador.mostrados,
              QStringList{QStringLiteral("Consultando o serviço de teste...")});
    ASSERT_FALSE(indicador.estados.isEmpty());
    EXPECT_TRUE(indicador.estados.first()) << "a read may always be stopped";
    EXPECT_EQ(indicador.escondido, 1);
}

// A request that sends something may be stopped only until it has gone out:
// then the indicator says so and the answer is awaited.
TEST_F(HttpTest, ASentRequestIsAwaitedToItsAnswer) {
    FakeResponse lento = FakeResponse::text("gravado");
    lento.delayMs = 600;
    server.route("POST", QStringLiteral("/grava"), lento);
    IndicadorGravado indicador(IndicadorGravado::DepoisDeEnviado);
    HttpRequest rq = HttpRequest::post(server.url(QStringLiteral("/grava")));
    rq.form = {{QStringLiteral("campo"), QStringLiteral("valor")}};
    const net::HttpResponse r = client.send(rq);
    EXPECT_EQ(r.body, QByteArray("gravado"));
    EXPECT_TRUE(indicador.estados.contains(false))
            << "the indicator never said the request was sent";
    ASSERT_EQ(indicador.mostrados.size(), 1);
    EXPECT_EQ(indicador.mostrados.first(),
              QStringLiteral("Aguardando resposta de %1...").arg(server.baseUrl()));
    EXPECT_EQ(indicador.escondido, 1);
}

// The program's own wait window: it tells what is awaited and its
// "Cancelar" stops a read.
TEST_F(HttpTest, TheProgramsWaitWindowStopsARead) {
    FakeResponse mudo = FakeResponse::text("tarde demais");
    mudo.delayMs = 60000;
    server.route("GET", QStringLiteral("/mudo"), mudo);
    TIndicadorEspera indicador;
    net::instalaIndicadorEspera(&indicador);
    net::setAtrasoIndicadorMs(0);
    QString mostrado;
    QTimer::singleShot(200, [&] {
        QDialog* janela = indicador.janela();
        if (!janela) return;
        mostrado = janela->findChild<QLabel*>(QStringLiteral("lblEspera"))->text();
        QTest::mouseClick(janela->findChild<QPushButton*>(QStringLiteral("btnCancelarEspera")),
                          Qt::LeftButton);
    });
    try {
        client.get(server.url(QStringLiteral("/mudo")));
        ADD_FAILURE() << "not stopped";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Aborted);
    }
    net::instalaIndicadorEspera(nullptr);
    net::setAtrasoIndicadorMs(1000);
    EXPECT_EQ(mostrado, QStringLiteral("Aguardando resposta de %1...").arg(server.baseUrl()));
    ASSERT_TRUE(indicador.janela());
    EXPECT_FALSE(indicador.janela()->isVisible());
}

TEST(HttpAddress, PlainHttpOnlyWhenAllowedAndNeverWithCredentials) {
    net::Options o;
    o.allowPlainHttp = false;
    HttpClient strict(o);
    EXPECT_THROW(strict.get(QStringLiteral("http://127.0.0.1:1/")), net::ProtocolError);
    EXPECT_THROW(net::checkWebAddress(QStringLiteral("ftp://host/x"), true), net::ProtocolError);
    EXPECT_THROW(net::checkWebAddress(QStringLiteral("https://user:secret@host/x"), true),
                 net::ProtocolError);
    EXPECT_NO_THROW(net::checkWebAddress(QStringLiteral("https://host/x"), false));
    try {
        net::checkWebAddress(QStringLiteral("https://user:secret@host/x"), true);
    } catch (const net::ProtocolError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret"))) << e.Message().toStdString();
    }
}

TEST(HttpTls, CertificatesAreVerified) {
    const TestCertificates& certs = TestCertificates::instance();
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    FakeHttpServer tls(certs);
    ASSERT_TRUE(tls.listening()) << tls.error().toStdString();
    tls.route("GET", QStringLiteral("/seguro"), FakeResponse::text("cifrado"));

    net::Options o = quick();
    o.allowPlainHttp = false;
    HttpClient untrusting(o);
    try {
        untrusting.get(tls.url(QStringLiteral("/seguro")));
        FAIL() << "an unknown authority was accepted";
    } catch (const net::TransferError& e) {
        EXPECT_EQ(e.kind(), net::TransferError::Kind::Tls) << e.Message().toStdString();
    }

    o.extraCaFile = certs.caFile;
    HttpClient trusting(o);
    EXPECT_EQ(trusting.get(tls.url(QStringLiteral("/seguro"))).body, QByteArray("cifrado"));
    // The name in the certificate must match the address.
    EXPECT_THROW(trusting.get(QStringLiteral("https://127.0.0.2:%1/seguro").arg(tls.port())),
                 net::TransferError);
}
