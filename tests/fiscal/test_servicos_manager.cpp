// The manager's HTTP services against a fake agent and a fake cloud: what
// goes on the wire, and how replies and failures come back.
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeManager.h"
#include "fakes/TestCertificates.h"
#include "fiscal/manager/ServicosManager.h"
#include "platform/net/NetError.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace manager;
using fakes::FakeHttpServer;
using fakes::FakeResponse;

namespace {

net::Options rapido() {
    net::Options o;
    o.connectTimeoutMs = 2000;
    o.timeoutMs = 5000;
    return o;
}

const LojaManager Loja{QStringLiteral("GRUPO ÓTICAS"), QStringLiteral("61099008000141"),
                       QStringLiteral("s3nh@&x:y")};

class ServicosNuvem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestCertificates::instance().ok())
                << TestCertificates::instance().error.toStdString();
        nuvem = std::make_unique<FakeHttpServer>(TestCertificates::instance());
        ASSERT_TRUE(nuvem->listening());
    }
    Servicos servicos() const {
        net::Options o = rapido();
        o.extraCaFile = TestCertificates::instance().caFile;
        return Servicos(
                {agente.baseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(nuvem->port())},
                rapido(), o);
    }
    FakeHttpServer agente;
    std::unique_ptr<FakeHttpServer> nuvem;
};

TEST_F(ServicosNuvem, AgenteRecebeFormularioCodificadoSemAutenticacao) {
    agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                 FakeResponse::text("06000,chave"));
    const QString documento =
            QStringLiteral("formato=tx2\r\nxNome_E04=JOSÉ & FILHOS + CIA=100%\r\nSALVAR\r\n");
    EXPECT_EQ(servicos().PostAgente(QStringLiteral("nfce/envia"),
                                    {{QStringLiteral("Arquivo"), documento}}),
              QStringLiteral("06000,chave"));
    const auto r = agente.lastRequest();
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(r.header("Authorization").isEmpty());
    const auto campos = r.formFields();
    ASSERT_EQ(campos.size(), 1);
    EXPECT_EQ(campos.at(0).first, QStringLiteral("Arquivo"));
    EXPECT_EQ(campos.at(0).second, documento);
}

TEST_F(ServicosNuvem, ConsultaDoAgenteComValoresCodificados) {
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"),
                 FakeResponse::text("a,b"));
    servicos().GetAgente(QStringLiteral("nfce/consultaoffline"),
                         {{QStringLiteral("Consulta"), QStringLiteral("SAT")},
                          {QStringLiteral("filtro"), QStringLiteral("ChaveNota=1&x=2 3")}});
    const auto r = agente.lastRequest();
    // Reserved characters of a value stay inside it: split the raw target.
    const QList<QByteArray> pares = r.target.mid(r.target.indexOf('?') + 1).split('&');
    ASSERT_EQ(pares.size(), 2) << r.target.toStdString();
    EXPECT_EQ(pares.at(1), QByteArray("filtro=ChaveNota%3D1%26x%3D2%203"));
    EXPECT_EQ(QUrl::fromPercentEncoding(pares.at(1).mid(7)), QStringLiteral("ChaveNota=1&x=2 3"));
}

TEST_F(ServicosNuvem, NuvemAutenticaComASenhaDaLojaENomeiaALojaPrimeiro) {
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/cfesat/imprime"),
                 FakeResponse::text("https://danfe/x.pdf"));
    EXPECT_EQ(servicos().GetNuvem(QStringLiteral("cfesat/imprime"), Loja,
                                  {{QStringLiteral("ChaveNota"), QStringLiteral("123")},
                                   {QStringLiteral("Url"), QStringLiteral("1")}}),
              QStringLiteral("https://danfe/x.pdf"));
    const auto r = nuvem->lastRequest();
    EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("admin:s3nh@&x:y").toBase64());
    const auto itens = r.query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(itens.size(), 4);
    EXPECT_EQ(itens.at(0), qMakePair(QStringLiteral("Grupo"), QStringLiteral("GRUPO ÓTICAS")));
    EXPECT_EQ(itens.at(1), qMakePair(QStringLiteral("CNPJ"), QStringLiteral("61099008000141")));
    EXPECT_EQ(itens.at(2).first, QStringLiteral("ChaveNota"));
    // The password travels only in the header.
    EXPECT_FALSE(r.target.contains("s3nh")) << r.target.toStdString();
}

TEST_F(ServicosNuvem, FormularioDaNuvemLevaGrupoECnpj) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/cfesat/importa"), FakeResponse::text("OK"));
    servicos().PostNuvem(QStringLiteral("cfesat/importa"), Loja,
                         {{QStringLiteral("Arquivo"), QStringLiteral("<CFe/>")}});
    const auto campos = nuvem->lastRequest().formFields();
    ASSERT_EQ(campos.size(), 3);
    EXPECT_EQ(campos.at(0).first, QStringLiteral("Grupo"));
    EXPECT_EQ(campos.at(1).first, QStringLiteral("CNPJ"));
    EXPECT_EQ(campos.at(2).second, QStringLiteral("<CFe/>"));
}

TEST_F(ServicosNuvem, NuvemSemTlsERecusada) {
    FakeHttpServer simples;
    simples.route("*", QStringLiteral("*"), FakeResponse::text("OK"));
    Servicos s({agente.baseUrl(), simples.baseUrl()}, rapido(), rapido());
    EXPECT_THROW(s.GetNuvem(QStringLiteral("cfesat/imprime"), Loja), net::ProtocolError);
    EXPECT_EQ(simples.requestCount(), 0);
}

TEST_F(ServicosNuvem, RespostaDeErroNuncaPassaPorSucesso) {
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"),
                 FakeResponse::withStatus(500, "OK"));
    try {
        servicos().GetAgente(QStringLiteral("nfce/imprime"));
        FAIL() << "a 500 answer was taken as a reply";
    } catch (const ErroResposta& e) {
        EXPECT_EQ(e.status(), 500);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("500"))) << e.Message().toStdString();
    }
}

TEST(ServicosManagerFalhas, CadaFormaDeFalhaDoAgenteEDaNuvem) {
    using fakes::FakeManager;
    using Falha = FakeManager::Falha;
    ASSERT_TRUE(TestCertificates::instance().ok());
    FakeManager manager;
    net::Options o = rapido();
    o.timeoutMs = 1000;
    net::Options n = o;
    n.extraCaFile = TestCertificates::instance().caFile;
    const Servicos s({manager.agente().baseUrl(),
                      QStringLiteral("https://127.0.0.1:%1").arg(manager.nuvem().port())},
                     o, n);
    enum class Desfecho { Resposta, ErroDeResposta, SemConexao };
    const struct {
        const char* nome;
        Falha falha;
        Desfecho desfecho;
    } casos[] = {
            // The manager's own errors are replies, whatever the status: the
            // caller reads their message in the third field.
            {"EXCEPTION com 200", Falha::Excecao, Desfecho::Resposta},
            {"EXCEPTION com 500", Falha::ExcecaoHttp500, Desfecho::Resposta},
            {"502 de um proxy", Falha::Http502, Desfecho::ErroDeResposta},
            {"sem resposta a tempo", Falha::TempoEsgotado, Desfecho::SemConexao},
            {"corpo cortado", Falha::CorpoCortado, Desfecho::SemConexao},
    };
    for (const bool nuvem : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(nuvem ? "nuvem: " : "agente: ") + c.nome);
            if (nuvem)
                manager.falhaNuvem("POST", QStringLiteral("nfce/envia"), c.falha,
                                   QStringLiteral("Rejeição: série"));
            else
                manager.falhaAgente("POST", QStringLiteral("nfce/envia"), c.falha,
                                    QStringLiteral("Rejeição: série"));
            const Campos campos{{QStringLiteral("Arquivo"), QStringLiteral("x")}};
            try {
                const QString r = nuvem ? s.PostNuvem(QStringLiteral("nfce/envia"), Loja, campos)
                                        : s.PostAgente(QStringLiteral("nfce/envia"), campos);
                EXPECT_EQ(c.desfecho, Desfecho::Resposta);
                EXPECT_TRUE(RespostaExcecao(r));
                EXPECT_EQ(RetornaColunaCSV(r, 3), QStringLiteral("Rejeição: série"));
                EXPECT_FALSE(RespostaComCodigo(r, QStringLiteral("06000")));
            } catch (const ErroResposta& e) {
                EXPECT_EQ(c.desfecho, Desfecho::ErroDeResposta) << e.Message().toStdString();
                EXPECT_EQ(e.status(), 502);
            } catch (const ErroConexao& e) {
                EXPECT_EQ(c.desfecho, Desfecho::SemConexao) << e.Message().toStdString();
            }
        }
    }
}

TEST_F(ServicosNuvem, ConexaoRecusada) {
    quint16 porta = 0;
    {
        FakeHttpServer desligado;
        porta = desligado.port();
    }
    Servicos s({QStringLiteral("http://127.0.0.1:%1").arg(porta), QString()}, rapido(), rapido());
    EXPECT_THROW(s.GetAgente(QStringLiteral("sat/status")), ErroConexao);
    EXPECT_THROW(s.PostAgente(QStringLiteral("nfce/envia"),
                              {{QStringLiteral("Arquivo"), QStringLiteral("x")}}),
                 ErroConexao);
}

TEST_F(ServicosNuvem, RespostaLidaNoCharsetQueElaDeclara) {
    FakeResponse latin1;
    latin1.body = QByteArray("CUPOM N\xBA 1 - \xD3TICA");
    latin1.header("Content-Type", "text/plain; charset=ISO-8859-1");
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"), latin1);
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"),
                 FakeResponse::text("CUPOM Nº 1 - ÓTICA"));
    EXPECT_EQ(servicos().GetAgente(QStringLiteral("nfce/imprime")),
              QStringLiteral("CUPOM Nº 1 - ÓTICA"));
    EXPECT_EQ(servicos().GetAgente(QStringLiteral("nfce/consultaoffline")),
              QStringLiteral("CUPOM Nº 1 - ÓTICA"));
}

TEST_F(ServicosNuvem, ExportacaoDeArquivos) {
    nuvem->enqueue(
            "POST", QStringLiteral("/api/v2/cfesat/exporta"),
            FakeResponse::text(R"({"mensagem":"Nota(as) em processamento","protocolo":"P-1/2"})"));
    nuvem->enqueue("GET", QStringLiteral("/api/v2/cfesat/exporta/P-1/2"),
                   FakeResponse::text(R"({"mensagem":"Concluído"})"));
    nuvem->enqueue("GET", QStringLiteral("/api/v2/cfesat/exporta/P-1/2/xml"),
                   FakeResponse::text("PK-zip"));
    const Servicos s = servicos();
    const QJsonObject inicio =
            s.IniciaExportacao(QStringLiteral("cfesat"), Loja, QStringLiteral("01/03/2026"),
                               QStringLiteral("31/03/2026"));
    EXPECT_EQ(inicio.value(QStringLiteral("protocolo")).toString(), QStringLiteral("P-1/2"));
    const auto pedido = nuvem->lastRequest();
    EXPECT_EQ(pedido.query.queryItemValue(QStringLiteral("grupo"), QUrl::FullyDecoded), Loja.grupo);
    EXPECT_EQ(pedido.json().object().value(QStringLiteral("dataInicial")).toString(),
              QStringLiteral("01/03/2026"));
    EXPECT_EQ(pedido.json().object().value(QStringLiteral("pdf")), QJsonValue(false));
    EXPECT_FALSE(pedido.header("Authorization").isEmpty());
    EXPECT_EQ(s.EstadoExportacao(QStringLiteral("cfesat"), Loja, QStringLiteral("P-1/2"))
                      .value(QStringLiteral("mensagem"))
                      .toString(),
              QStringLiteral("Concluído"));
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("x.zip"));
    s.BaixaExportacao(QStringLiteral("cfesat"), Loja, QStringLiteral("P-1/2"), zip);
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("PK-zip"));

    nuvem->enqueue("POST", QStringLiteral("/api/v2/nfce/exporta"),
                   FakeResponse::text("<html>erro</html>"));
    EXPECT_THROW(s.IniciaExportacao(QStringLiteral("nfce"), Loja, QStringLiteral("a"),
                                    QStringLiteral("b")),
                 ivelo::Exception);
}

TEST(RespostasManager, CamposSeparadosPorVirgula) {
    struct Caso {
        const char* nome;
        const char* resposta;
        int coluna;
        const char* esperado;
    };
    const Caso casos[] = {
            {"primeiro", "06000,CFe123,Emitido", 1, "06000"},
            {"segundo", "06000,CFe123,Emitido", 2, "CFe123"},
            {"aspas caem", "\"06000\",\"CFe123\"", 2, "CFe123"},
            {"além do último dá o último", "a,b,c", 7, "c"},
            {"brancos nas pontas", " a , b ", 2, "b"},
            {"resposta vazia", "", 2, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RetornaColunaCSV(QString::fromUtf8(c.resposta), c.coluna).toStdString(),
                  std::string(c.esperado))
                << c.nome;
}

TEST(RespostasManager, CodigoDeSucessoLidoNoCampoENaoNoTexto) {
    struct Caso {
        const char* nome;
        const char* resposta;
        const char* codigo;
        bool esperado;
    };
    const Caso casos[] = {
            {"emitido", "06000,CFe35260361099008000141590000000000011234567890,Emitido com sucesso",
             "06000", true},
            {"emitido entre aspas", "\"06000\",\"CFe1\"", "06000", true},
            {"código citado num erro", "EXCEPTION,Rejeição 06000 não aplicável,x", "06000", false},
            {"código noutro campo", "CFe1,Emitido,06000", "06000", true},
            {"código dentro de um número maior", "06001,CFe3526060000123", "06000", false},
            {"cancelado", "07000,CFe1,Cancelado", "07000", true},
            {"cancelamento recusado", "07003,Prazo excedido", "07000", false},
            {"vazio", "", "06000", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RespostaComCodigo(QString::fromUtf8(c.resposta), QString::fromLatin1(c.codigo)),
                  c.esperado)
                << c.nome;
}

TEST(RespostasManager, ConfirmacaoOk) {
    struct Caso {
        const char* resposta;
        bool esperado;
    };
    const Caso casos[] = {{"OK", true},
                          {"ok\r\n", true},
                          {"OK,impresso", true},
                          {"NOK", false},
                          {"Erro: impressora OK?", false},
                          {"EXCEPTION,OK", false},
                          {"", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(RespostaOk(QString::fromUtf8(c.resposta)), c.esperado) << c.resposta;
}

TEST(RespostasManager, CamposDoStatus) {
    const QStringList c = CamposBarra(QStringLiteral("1|10000| Resposta com Sucesso. |CONECTADO"));
    EXPECT_EQ(c,
              (QStringList{QStringLiteral("1"), QStringLiteral("10000"),
                           QStringLiteral("Resposta com Sucesso."), QStringLiteral("CONECTADO")}));
    EXPECT_TRUE(RespostaExcecao(QStringLiteral("br.com.x.EspdManException: falhou")));
    EXPECT_FALSE(RespostaExcecao(QStringLiteral("OK")));
}

} // namespace
