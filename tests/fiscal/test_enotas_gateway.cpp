// The gateway's transport: headers and credential, verified TLS, the error
// texts of every operation per status and body shape, and the general
// failure path.
#include "fakes/FakeENotas.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "fiscal/enotas/DocumentoNFCe.h"
#include "fiscal/enotas/Gateway.h"

#include <QLocale>
#include <gtest/gtest.h>

using enotas::Desfecho;
using enotas::Operacao;
using fakes::FakeENotas;
using fakes::FakeResponse;

namespace {

// Builds the settings the gateway tests in this file start from: the given address, the fake's
// credential and certificate authority, and verified TLS. It returns by value, so a test can blank
// one field in its own copy, as the tests for a missing credential or authority do, without
// touching the others.
enotas::Configuracao configuracao(const QString& endereco) {
    enotas::Configuracao c;
    c.endereco = endereco;
    c.credencial = FakeENotas::credencial();
    // This is what makes the fake server's certificate acceptable. The untrusted-certificate case
    // clears this one field and then expects the same kind of server to be refused.
    c.opcoes.extraCaFile = FakeENotas::arquivoCA();
    // The case with a plain http address relies on this being false; with true, the request could
    // go out with the credential unencrypted.
    c.opcoes.allowPlainHttp = false;
    c.opcoes.timeoutMs = 20000;
    return c;
}

// What one gateway call leaves behind: the notices in the order they were given, the returned
// result, and whether the reader of a 200 reply ran to its end.
struct ChamadaGateway {
    QStringList avisos;
    enotas::Resultado resultado;
    bool leu200 = false;
};

// Runs a single operation through a fresh gateway and collects its effects. The company id has a
// space in it on purpose, so the path check also covers an id that a URL cannot carry as it
// stands.
ChamadaGateway chama(const QString& endereco, Operacao op, const QByteArray& metodo,
                     const QString& recurso, const QByteArray& corpo = {}) {
    ChamadaGateway c;
    // The callback holds a reference to c, which is declared before the gateway and so outlives
    // it. Keep that order if this is rearranged.
    enotas::Gateway g(QStringLiteral("EMP 1"), configuracao(endereco),
                      [&](const QString& t) { c.avisos << t; });
    c.resultado = g.Executa(op, metodo, recurso, corpo, [&](const enotas::Resposta& r) {
        // The value is dropped because reading it is the check: a 200 body with no "status" key
        // leaves the reader here, before the flag below is set, and the gateway then reports a
        // general failure.
        enotas::LeTexto(enotas::LeObjeto(r.corpo), QStringLiteral("status"));
        c.leu200 = true;
    });
    return c;
}

// Prefix shared by the coupon, NFC-e and voiding texts; consults have their own. It ends in two
// carriage returns with no line feed, and the comparisons are exact, so changing either character
// breaks the rows below.
const QString Houve = QStringLiteral("HOUVE UM ERRO! \r\r");

} // namespace

TEST(EnotasGateway, EveryCallCarriesTheJsonHeadersAndTheCredentialUnderTheCompanysPath) {
    fakes::FakeHttpServer srv(TestCertificates::instance());
    ASSERT_TRUE(srv.listening()) << srv.error().toStdString();
    srv.route("*", "*", FakeResponse::text(R"({"status":"Autorizada"})"));
    const ChamadaGateway c = chama(srv.baseUrl(), Operacao::EmissaoNFCe, "POST",
                                   QStringLiteral("/nfc-e"), R"({"id":"NFCe-1"})");
    EXPECT_TRUE(c.resultado.ok());
    EXPECT_TRUE(c.avisos.isEmpty()) << c.avisos.join(QLatin1Char('|')).toStdString();
    const fakes::HttpRequestRecord r = srv.lastRequest();
    EXPECT_EQ(r.method, "POST");
    // The resource is appended directly to the company's path, which is why callers pass it with a
    // leading slash. The record shows the id's space as a plain space.
    EXPECT_EQ(r.path, QStringLiteral("/v2/empresas/EMP 1/nfc-e"));
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // The credential goes after "Basic " exactly as configured. The gateway must not encode it
    // again, or this comparison fails.
    EXPECT_EQ(r.header("Authorization"), "Basic " + FakeENotas::credencial().toLatin1());
    EXPECT_EQ(r.body, R"({"id":"NFCe-1"})");
}

// One row per operation, status and body shape: the texts shown (in order),
// or the general failure path ("Erro: ...") when the body has another shape.
TEST(EnotasGateway, ErrorRepliesShowTheTextsOfTheirOperationStatusAndBodyShape) {
    // The two message bodies differ only in the case of their key. Sending a coupon must accept
    // both spellings and show the same text for either.
    const QByteArray mensagem =
            FakeENotas::erroMensagem(QStringLiteral("message"), QStringLiteral("Campo inválido"));
    const QByteArray Mensagem =
            FakeENotas::erroMensagem(QStringLiteral("Message"), QStringLiteral("Campo inválido"));
    // One code and message as a bare object, where the next body carries the same kind of pair
    // inside a list. Which of the two shapes is understood depends on the operation and the
    // status.
    const QByteArray objeto = FakeENotas::erroCodigoObjeto(QStringLiteral("E12"),
                                                           QStringLiteral("Nota já cancelada"));
    const QByteArray lista =
            FakeENotas::erroCodigoLista(QStringLiteral("E7"), QStringLiteral("Sem permissão"));
    const QString codigoLista = Houve + QStringLiteral("Código: E7\r\rMensagem: Sem permissão");
    const QString codigoObjeto =
            Houve + QStringLiteral("Código: E12\r\rMensagem: Nota já cancelada");
    const QString interno = QStringLiteral("ERRO interno do servidor.");
    const QString internoConsulta = QStringLiteral("ERRO interno do servidor oa consultar a nota.");
    // Doubles as a marker in the table: a row whose one expected text is exactly this is compared
    // by prefix, since the general failure text goes on with the body and the reply's status line.
    const QString FalhaGeral = QStringLiteral("Erro: ");

    struct Caso {
        const char* nome;
        Operacao op;
        int status;
        QByteArray corpo;
        QStringList esperado; // exact texts; a single FalhaGeral means "starts with"
        // In these rows every 4xx is a refusal and every 5xx is uncertain, because after a server
        // error the document may have been taken all the same. The notices shown do not change
        // that.
        Desfecho desfecho;
    };
    // The shape accepted differs by operation: a coupon send reads an object on 400 and a list on
    // 401 or 403, while an NFC-e send reads a list on 400. A 500 with a list gives two notices on
    // a send but one on a coupon cancellation. Fetching the XML shows nothing on 400 or 403, and
    // neither do the empty 404 and 502 replies. Voiding puts one carriage return between code and
    // message where the others put two.
    const Caso casos[] = {
            {"cupom-envio 400 objeto Message",
             Operacao::EmissaoCupom,
             400,
             Mensagem,
             {Houve + QStringLiteral("Mensagem: Campo inválido")},
             Desfecho::Recusa},
            {"cupom-envio 400 objeto message",
             Operacao::EmissaoCupom,
             400,
             mensagem,
             {Houve + QStringLiteral("Mensagem: Campo inválido")},
             Desfecho::Recusa},
            {"cupom-envio 400 lista",
             Operacao::EmissaoCupom,
             400,
             lista,
             {FalhaGeral},
             Desfecho::Recusa},
            {"cupom-envio 401 lista",
             Operacao::EmissaoCupom,
             401,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"cupom-envio 403 lista",
             Operacao::EmissaoCupom,
             403,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"cupom-envio 401 objeto",
             Operacao::EmissaoCupom,
             401,
             objeto,
             {FalhaGeral},
             Desfecho::Recusa},
            {"cupom-envio 500 lista",
             Operacao::EmissaoCupom,
             500,
             lista,
             {codigoLista, interno},
             Desfecho::Incerto},
            {"cupom-envio 500 texto",
             Operacao::EmissaoCupom,
             500,
             "Internal Server Error",
             {interno},
             Desfecho::Incerto},
            {"cupom-envio 500 objeto",
             Operacao::EmissaoCupom,
             500,
             objeto,
             {FalhaGeral},
             Desfecho::Incerto},
            {"cupom-cancelamento 400 objeto",
             Operacao::CancelamentoCupom,
             400,
             mensagem,
             {Houve + QStringLiteral("Mensagem: Campo inválido")},
             Desfecho::Recusa},
            {"cupom-cancelamento 403 lista",
             Operacao::CancelamentoCupom,
             403,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"cupom-cancelamento 500 lista",
             Operacao::CancelamentoCupom,
             500,
             lista,
             {interno},
             Desfecho::Incerto},
            {"consulta 400 objeto",
             Operacao::Consulta,
             400,
             mensagem,
             {QStringLiteral("ERRO AO CONSULTAR A NOTA: \r\rCampo inválido")},
             Desfecho::Recusa},
            {"consulta 401 lista",
             Operacao::Consulta,
             401,
             lista,
             {QStringLiteral(
                     "ERRO AO CONSULTAR A NOTA: \r\rCódigo: E7\r\rMensagem: Sem permissão")},
             Desfecho::Recusa},
            {"consulta 500 texto",
             Operacao::Consulta,
             500,
             "falhou",
             {internoConsulta},
             Desfecho::Incerto},
            {"nfce-envio 400 lista",
             Operacao::EmissaoNFCe,
             400,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"nfce-envio 403 lista",
             Operacao::EmissaoNFCe,
             403,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"nfce-envio 400 objeto",
             Operacao::EmissaoNFCe,
             400,
             mensagem,
             {FalhaGeral},
             Desfecho::Recusa},
            {"nfce-envio 500 lista",
             Operacao::EmissaoNFCe,
             500,
             lista,
             {codigoLista, interno},
             Desfecho::Incerto},
            {"nfce-envio 500 texto",
             Operacao::EmissaoNFCe,
             500,
             "<html>erro</html>",
             {interno},
             Desfecho::Incerto},
            {"nfce-cancelamento 400 objeto",
             Operacao::CancelamentoNFCe,
             400,
             objeto,
             {codigoObjeto},
             Desfecho::Recusa},
            {"nfce-cancelamento 401 lista",
             Operacao::CancelamentoNFCe,
             401,
             lista,
             {codigoLista},
             Desfecho::Recusa},
            {"nfce-cancelamento 500 texto",
             Operacao::CancelamentoNFCe,
             500,
             "x",
             {interno},
             Desfecho::Incerto},
            {"nfce-xml 400", Operacao::XmlNFCe, 400, lista, {}, Desfecho::Recusa},
            {"nfce-xml 403", Operacao::XmlNFCe, 403, lista, {}, Desfecho::Recusa},
            {"nfce-xml 500", Operacao::XmlNFCe, 500, "x", {internoConsulta}, Desfecho::Incerto},
            {"inutilizacao 400 lista",
             Operacao::InutilizacaoNFCe,
             400,
             lista,
             {Houve + QStringLiteral("Código: E7\rMensagem: Sem permissão")},
             Desfecho::Recusa},
            {"inutilizacao 401 lista",
             Operacao::InutilizacaoNFCe,
             401,
             lista,
             {Houve + QStringLiteral("Código: E7\rMensagem: Sem permissão")},
             Desfecho::Recusa},
            {"inutilizacao 500 lista",
             Operacao::InutilizacaoNFCe,
             500,
             lista,
             {interno},
             Desfecho::Incerto},
            {"qualquer 404", Operacao::EmissaoCupom, 404, "", {}, Desfecho::Recusa},
            {"consulta 404", Operacao::Consulta, 404, "", {}, Desfecho::Recusa},
            {"nfce-envio 502", Operacao::EmissaoNFCe, 502, "", {}, Desfecho::Incerto},
    };

    fakes::FakeHttpServer srv(TestCertificates::instance());
    ASSERT_TRUE(srv.listening()) << srv.error().toStdString();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Each row queues one reply and makes one call, so reply and row stay paired although the
        // server is shared by the whole table.
        srv.enqueue("*", "*", FakeResponse::withStatus(k.status, k.corpo));
        // Method, resource and body are the same for every row, even consults, so a difference in
        // the notices can come only from the operation, the status or the reply body.
        const ChamadaGateway c = chama(srv.baseUrl(), k.op, "POST", QStringLiteral("/nfc-e"), "{}");
        EXPECT_FALSE(c.resultado.ok());
        EXPECT_EQ(c.resultado.status, k.status);
        // The casts make a mismatch print as plain numbers.
        EXPECT_EQ(static_cast<int>(c.resultado.desfecho), static_cast<int>(k.desfecho));
        // The size is tested first because first() must not be called on an empty list, and
        // several rows expect no notice. For the coupon send answered 400 with a list, the text
        // must begin with "Erro: ", then the raw list, then two carriage returns and "HTTP/1.1 ".
        if (k.esperado.size() == 1 && k.esperado.first() == FalhaGeral) {
            // Fatal on purpose: the next check reads the first notice, which has to exist.
            ASSERT_EQ(c.avisos.size(), 1) << c.avisos.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(c.avisos.first().startsWith(FalhaGeral + QString::fromUtf8(k.corpo) +
                                                    QStringLiteral("\r\rHTTP/1.1 ")))
                    << c.avisos.first().toStdString();
        } else {
            // Comparing whole lists checks order and count as well as text, so an empty
            // expectation means that no notice may appear.
            EXPECT_EQ(c.avisos, k.esperado);
        }
    }
}

// Accented letters take two bytes each in UTF-8, so a reply decoded as Latin-1 would show two
// wrong characters for each of them and fail the exact comparison.
TEST(EnotasGateway, AccentedRepliesAreReadAsTheUtf8TheyAre) {
    fakes::FakeHttpServer srv(TestCertificates::instance());
    srv.route("*", "*",
              FakeResponse::withStatus(400,
                                       FakeENotas::erroCodigoLista(
                                               QStringLiteral("9"),
                                               QStringLiteral("Número de série inválido: ção"))));
    const ChamadaGateway c =
            chama(srv.baseUrl(), Operacao::EmissaoNFCe, "POST", QStringLiteral("/nfc-e"), "{}");
    EXPECT_EQ(c.avisos,
              QStringList{Houve +
                          QStringLiteral("Código: 9\r\rMensagem: Número de série inválido: ção")});
}

// The reply has a reason but no "status", so the reader inside chama fails on it. The outcome must
// be uncertain and not a refusal: the gateway did answer 200, and the document may exist there.
TEST(EnotasGateway, A200WithoutTheExpectedKeyTakesTheGeneralFailurePath) {
    fakes::FakeHttpServer srv(TestCertificates::instance());
    srv.route("*", "*", FakeResponse::text(R"({"motivoStatus":"sem status"})"));
    const ChamadaGateway c =
            chama(srv.baseUrl(), Operacao::EmissaoCupom, "POST", QStringLiteral("/nfc-e"), "{}");
    EXPECT_FALSE(c.resultado.ok());
    EXPECT_EQ(c.resultado.desfecho, Desfecho::Incerto);
    ASSERT_EQ(c.avisos.size(), 1);
    // Shows the layout of the general failure text: the prefix, the body as received, two carriage
    // returns, the status line, and two more carriage returns.
    EXPECT_TRUE(c.avisos.first().startsWith(
            QStringLiteral("Erro: {\"motivoStatus\":\"sem status\"}\r\rHTTP/1.1 200 OK\r\r")))
            << c.avisos.first().toStdString();
}

// Each case has to fail before a request is made. Both servers would answer "Autorizada", so a
// request that slipped through would show in the reader flag as well as in the counts at the end.
TEST(EnotasGateway, NoConnectionPlainHttpAndAnUntrustedCertificateFailWithoutSending) {
    fakes::FakeHttpServer simples; // plain http
    simples.route("*", "*", FakeResponse::text(R"({"status":"Autorizada"})"));
    fakes::FakeHttpServer tls(TestCertificates::instance());
    tls.route("*", "*", FakeResponse::text(R"({"status":"Autorizada"})"));

    struct Caso {
        const char* nome;
        QString endereco;
        // True when the case runs without the extra certificate authority, which turns the
        // otherwise accepted TLS server into an untrusted one.
        bool semCA;
    };
    const Caso casos[] = {
            {"conexão recusada", FakeENotas::enderecoRecusado(), false},
            {"http sem TLS", simples.baseUrl(), false},
            {"certificado não confiável", tls.baseUrl(), true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        ChamadaGateway c;
        enotas::Configuracao cfg = configuracao(k.endereco);
        if (k.semCA) cfg.opcoes.extraCaFile.clear();
        enotas::Gateway g(QStringLiteral("EMP"), cfg, [&](const QString& t) { c.avisos << t; });
        // Unlike the reader in chama, this one reads nothing: merely being called is the failure
        // to catch.
        c.resultado = g.Executa(Operacao::EmissaoNFCe, "POST", QStringLiteral("/nfc-e"), "{}",
                                [&](const enotas::Resposta&) { c.leu200 = true; });
        EXPECT_FALSE(c.leu200);
        // Uncertain even though nothing was sent: the result does not tell a call that never left
        // from one whose answer was lost.
        EXPECT_EQ(c.resultado.desfecho, Desfecho::Incerto);
        ASSERT_EQ(c.avisos.size(), 1);
        // The same layout as for a bad 200, with the body and the status line both empty, which
        // leaves the prefix followed by two pairs of carriage returns.
        EXPECT_TRUE(c.avisos.first().startsWith(QStringLiteral("Erro: \r\r\r\r")))
                << c.avisos.first().toStdString();
        // The notice is shown to the user, so the credential must never be part of it.
        EXPECT_FALSE(c.avisos.first().contains(FakeENotas::credencial()));
    }
    EXPECT_EQ(simples.requestCount(), 0);
    EXPECT_EQ(tls.requestCount(), 0);
}

// The first pass leaves the address empty and keeps the credential; the second has an address and
// no credential. In both the call fails with one notice naming the setting that is missing.
TEST(EnotasGateway, WithoutAddressOrCredentialNothingIsSent) {
    for (const bool semCredencial : {false, true}) {
        ChamadaGateway c;
        enotas::Configuracao cfg =
                configuracao(semCredencial ? QStringLiteral("https://127.0.0.1:9") : QString());
        if (semCredencial) cfg.credencial.clear();
        enotas::Gateway g(QStringLiteral("EMP"), cfg, [&](const QString& t) { c.avisos << t; });
        // No reader is passed because no reply is expected.
        EXPECT_FALSE(g.Executa(Operacao::Consulta, "GET", QStringLiteral("/nfc-e/X"), {}, {}).ok());
        ASSERT_EQ(c.avisos.size(), 1);
        EXPECT_TRUE(c.avisos.first().contains(semCredencial ? enotas::ChaveCredencial
                                                            : enotas::ChaveEndereco))
                << c.avisos.first().toStdString();
    }
}

// The percentage text the gateway gets is the same on any workstation.
TEST(EnotasNumeros, PercentagesArePinnedToAPointAndAZeroTotalGivesZero) {
    // Captures the process-wide default locale so that the last line can restore it. The checks in
    // between are non-fatal, so a failed one still reaches the restore and does not leave
    // Brazilian formatting to later tests.
    const QLocale antes;
    // This locale writes decimals with a comma, so text formatted by the default locale would give
    // "31,45" and fail.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Caso {
        const char* nome;
        Currency parte, total;
        QString texto;
    };
    // The share is rounded to two decimals and trailing zeros are dropped: 1 of 3 is 33.333...,
    // shown as "33.33"; 2 of 3 rounds up to "66.67"; 18 of 100 is "18". A zero total gives "0"
    // where a division would have no result.
    const Caso casos[] = {
            {"impostos de 31,45 em 100", Currency::fromDouble(31.45), Currency::fromInt(100),
             QStringLiteral("31.45")},
            {"um terço", Currency::fromInt(1), Currency::fromInt(3), QStringLiteral("33.33")},
            {"dois terços arredonda", Currency::fromInt(2), Currency::fromInt(3),
             QStringLiteral("66.67")},
            {"total zero", Currency::fromInt(5), Currency::fromInt(0), QStringLiteral("0")},
            {"inteiro", Currency::fromInt(18), Currency::fromInt(100), QStringLiteral("18")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        EXPECT_EQ(enotas::TextoPercentual(enotas::Percentual(k.parte, k.total)), k.texto);
    }
    // The second argument is a percentage and not a factor: 40 percent of 100 is 40, where a
    // factor would give 4000.
    EXPECT_EQ(enotas::AplicaPercentual(Currency::fromInt(100), Currency::fromInt(40)),
              Currency::fromInt(40));
    QLocale::setDefault(antes);
}
