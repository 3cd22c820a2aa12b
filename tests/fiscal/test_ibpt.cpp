// Approximate taxes: the request the service receives, the replies it may
// send, the off-line table with its validity, and the test window.
#include "AmbienteTeste.h"
#include "IveloTest.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "fiscal/ibpt/IBPT.h"
#include "fiscal/ibpt/ufrmTesteIBPT.h"
#include "platform/ui/Regional.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

Currency valorIBPT(const char* texto) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QLatin1String(texto), c)) << texto;
    return c;
}

const QByteArray RespostaValida =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ProdutoDTO><Codigo>90031100</Codigo>"
        "<ValorTributoNacional>68.25</ValorTributoNacional><ValorTributoEstadual>90.00</"
        "ValorTributoEstadual>"
        "<ValorTributoMunicipal>0</ValorTributoMunicipal><Fonte>IBPT/empresometro.com.br</Fonte></"
        "ProdutoDTO>";

} // namespace

TEST(IBPTEndereco, EveryValueIsEncodedInTheServiceOrder) {
    struct Caso {
        const char* nome;
        ibpt::ProdutoIBPT produto;
        const char* esperado;
    };
    const Caso casos[] = {
            {"plain values",
             {QStringLiteral("tk1"), QStringLiteral("11222333000181"), QStringLiteral("1658"),
              QStringLiteral("Produto"), QStringLiteral("CE"), QStringLiteral("90031100"),
              valorIBPT("500")},
             "https://ibpt.exemplo/api/v1/"
             "produtos?token=tk1&cnpj=11222333000181&codigo=90031100&uf=CE&ex=0&"
             "descricao=Produto&unidadeMedida=UN&valor=500&gtin=1658"},
            {"description with blanks and accents, value with decimals",
             {QStringLiteral("tk1"), QStringLiteral("11222333000181"), QStringLiteral("1658"),
              QStringLiteral("ÓCULOS DE SOL"), QStringLiteral("SP"), QStringLiteral("90041000"),
              valorIBPT("500.5")},
             "https://ibpt.exemplo/api/v1/"
             "produtos?token=tk1&cnpj=11222333000181&codigo=90041000&uf=SP&ex=0&"
             "descricao=%C3%93CULOS%20DE%20SOL&unidadeMedida=UN&valor=500.5&gtin=1658"},
            {"values that would add keys of their own",
             {QStringLiteral("a&b=c"), QStringLiteral("1"), QStringLiteral("x#y"),
              QStringLiteral("A+B"), QStringLiteral("CE"), QStringLiteral("9003?1"),
              valorIBPT("0.01")},
             "https://ibpt.exemplo/api/v1/"
             "produtos?token=a%26b%3Dc&cnpj=1&codigo=9003%3F1&uf=CE&ex=0&"
             "descricao=A%2BB&unidadeMedida=UN&valor=0.01&gtin=x%23y"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(QLatin1String(c.esperado),
                  ibpt::EnderecoConsulta(QStringLiteral("https://ibpt.exemplo/"), c.produto));
    }
}

TEST(IBPTValor, TypedValuesAreReadTheBrazilianWay) {
    struct Caso {
        const char* digitado;
        bool aceito;
        const char* enviado;
    };
    const Caso casos[] = {
            {"500", true, "500"},  {"500,5", true, "500.5"}, {"1.234,56", true, "1234.56"},
            {"0,10", true, "0.1"}, {"abc", false, ""},       {"", false, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        Currency v;
        ASSERT_EQ(c.aceito, regional::parseMoney(QLatin1String(c.digitado), v));
        if (c.aceito) EXPECT_EQ(QLatin1String(c.enviado), ibpt::TextoValor(v));
    }
}

TEST(IBPTResposta, RepliesTheDocumentCannotUseAreFailures) {
    const ibpt::TImpIBPT r = ibpt::LeResposta(RespostaValida);
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(valorIBPT("68.25"), r.vlNacional);
    EXPECT_EQ(valorIBPT("90"), r.vlEstadual);
    EXPECT_EQ(Currency(), r.vlMunicipal);
    EXPECT_EQ(QStringLiteral("IBPT/empresometro.com.br"), r.Fonte);

    const ibpt::TImpIBPT dentro =
            ibpt::LeResposta("<Resposta><ProdutoDTO><ValorTributoNacional>1.5</"
                             "ValorTributoNacional><ValorTributoEstadual>2</ValorTributoEstadual>"
                             "<ValorTributoMunicipal>0.25</ValorTributoMunicipal><Fonte>F</Fonte></"
                             "ProdutoDTO></Resposta>");
    EXPECT_EQ(valorIBPT("3.75"), dentro.Total());

    const char* invalidas[] = {
            "<Produtos><Outro/></Produtos>",
            "not xml at all",
            "",
            "<ProdutoDTO><ValorTributoNacional>1.5</ValorTributoNacional><ValorTributoEstadual>2</"
            "ValorTributoEstadual></ProdutoDTO>",
            "<ProdutoDTO><ValorTributoNacional>um</ValorTributoNacional><ValorTributoEstadual>2</"
            "ValorTributoEstadual>"
            "<ValorTributoMunicipal>0</ValorTributoMunicipal></ProdutoDTO>",
            "<!DOCTYPE p [<!ENTITY x "
            "\"1.00\">]><ProdutoDTO><ValorTributoNacional>&x;</ValorTributoNacional>"
            "<ValorTributoEstadual>2</ValorTributoEstadual><ValorTributoMunicipal>0</"
            "ValorTributoMunicipal></ProdutoDTO>",
            "<ProdutoDTO><ValorTributoNacional>1</ValorTributoNacional>",
    };
    for (const char* x : invalidas) {
        SCOPED_TRACE(x);
        EXPECT_THROW(ibpt::LeResposta(QByteArray(x)), ibpt::ErroIBPT);
    }
}

TEST(IBPTPercentual, RatesOfAValueToTheFourthDecimal) {
    EXPECT_EQ(valorIBPT("68.25"), ibpt::Percentual(valorIBPT("500"), valorIBPT("13.65")));
    EXPECT_EQ(valorIBPT("0.0014"), ibpt::Percentual(valorIBPT("0.01"), valorIBPT("13.65")));
    EXPECT_EQ(Currency(), ibpt::Percentual(valorIBPT("123.45"), Currency()));
}

class IBPTServico : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        const TestCertificates& certs = TestCertificates::instance();
        ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
        servidor = std::make_unique<fakes::FakeHttpServer>(certs);
        ASSERT_TRUE(servidor->listening());
        ambiente.define("IVELO_EXTRACAFILE", certs.caFile.toUtf8());
        ambiente.define("IVELO_IBPTHOST", servidor->baseUrl().toUtf8());
        ambiente.define("IVELO_IBPTTABLESOURCE", "IBPT - tabela da empresa publicadora");
    }
    ibpt::ProdutoIBPT produto(const QString& ncm, const char* valor) {
        return {QStringLiteral("token-secreto"),
                QStringLiteral("11222333000181"),
                QStringLiteral("1658"),
                QStringLiteral("ARMAÇÃO"),
                QStringLiteral("CE"),
                ncm,
                valorIBPT(valor)};
    }
    void tabela(const QString& ncm, int idEstado, const QString& inicio, const QString& fim,
                const char* federal, const char* estadual, const char* municipal) {
        exec(QStringLiteral("INSERT INTO dbIBPT.TabelaIBPT (codigo, idEstado, vigenciainicio, "
                            "vigenciafim, nacionalfederal, "
                            "estadual, municipal) VALUES (:c, :e, :i, :f, :n, :es, :m)"),
             {{QStringLiteral("c"), ncm},
              {QStringLiteral("e"), idEstado},
              {QStringLiteral("i"), QDateTime::fromString(inicio, Qt::ISODate)},
              {QStringLiteral("f"), QDateTime::fromString(fim, Qt::ISODate)},
              {QStringLiteral("n"), valorIBPT(federal).toVariant()},
              {QStringLiteral("es"), valorIBPT(estadual).toVariant()},
              {QStringLiteral("m"), valorIBPT(municipal).toVariant()}});
    }
    std::unique_ptr<fakes::FakeHttpServer> servidor;
    AmbienteTeste ambiente;
};

TEST_F(IBPTServico, AnswerOfTheServiceIsRead) {
    servidor->route("GET", QStringLiteral("/api/v1/produtos"),
                    fakes::FakeResponse::text(RespostaValida));
    const ibpt::TImpIBPT r = ibpt::Consulta(produto(QStringLiteral("90031100"), "500.5"));
    EXPECT_EQ(valorIBPT("158.25"), r.Total());
    const fakes::HttpRequestRecord pedido = servidor->lastRequest();
    EXPECT_EQ(QStringLiteral("token-secreto"),
              pedido.query.queryItemValue(QStringLiteral("token")));
    EXPECT_EQ(QStringLiteral("ARMAÇÃO"),
              pedido.query.queryItemValue(QStringLiteral("descricao"), QUrl::FullyDecoded));
    EXPECT_EQ(QStringLiteral("500.5"), pedido.query.queryItemValue(QStringLiteral("valor")));
    EXPECT_EQ(QStringLiteral("1658"), pedido.query.queryItemValue(QStringLiteral("gtin")));
}

TEST_F(IBPTServico, FailuresOfTheServiceGiveItsMessageWithoutTheToken) {
    struct Caso {
        const char* nome;
        fakes::FakeResponse resposta;
    };
    const Caso casos[] = {
            {"server error", fakes::FakeResponse::withStatus(500, "token-secreto inválido")},
            {"reply without ProdutoDTO", fakes::FakeResponse::text("<Erro>token-secreto</Erro>")},
            {"connection dropped",
             [] {
                 fakes::FakeResponse r;
                 r.dropWithoutAnswer = true;
                 return r;
             }()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor->enqueue("GET", QStringLiteral("/api/v1/produtos"), c.resposta);
        try {
            ibpt::Consulta(produto(QStringLiteral("90031100"), "10"));
            ADD_FAILURE() << "no failure";
        } catch (const ibpt::ErroIBPT& e) {
            EXPECT_EQ(QStringLiteral("Erro ao se comunicar com o servidor IBPT"),
                      QString::fromUtf8(e.what()));
        }
    }
}

TEST_F(IBPTServico, PlainHttpIsRefusedBecauseTheTokenTravelsInTheAddress) {
    fakes::FakeHttpServer plano;
    plano.route("GET", QStringLiteral("/api/v1/produtos"),
                fakes::FakeResponse::text(RespostaValida));
    EXPECT_THROW(ibpt::Consulta(produto(QStringLiteral("90031100"), "10"), plano.baseUrl()),
                 ibpt::ErroIBPT);
    EXPECT_EQ(0, plano.requestCount());
}

TEST_F(IBPTServico, OfflineEstimateUsesTheRowValidNow) {
    setClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    tabela(QStringLiteral("90031100"), 23, QStringLiteral("2026-01-01T00:00:00"),
           QStringLiteral("2026-06-15T10:00:00"), "99", "99", "99"); // ended at this very moment
    tabela(QStringLiteral("90031100"), 23, QStringLiteral("2026-06-15T10:00:00"),
           QStringLiteral("2026-12-31T00:00:00"), "13.45", "18", "0");
    tabela(QStringLiteral("90031100"), 35, QStringLiteral("2026-01-01T00:00:00"),
           QStringLiteral("2026-12-31T00:00:00"), "50", "50", "50"); // another state
    tabela(QStringLiteral("90041000"), 23, QStringLiteral("2026-07-01T00:00:00"),
           QStringLiteral("2026-12-31T00:00:00"), "50", "50", "50"); // not valid yet

    struct Caso {
        const char* nome;
        const char* ncm;
        const char* federal;
        const char* estadual;
    };
    const Caso casos[] = {
            {"row valid from this moment", "90031100", "26.9", "36"},
            {"row valid only later", "90041000", "0", "0"},
            {"no row for the NCM", "12345678", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const ibpt::TImpIBPT r =
                ibpt::EstimaPelaTabela(conn(), QLatin1String(c.ncm), 23, valorIBPT("200"));
        EXPECT_EQ(valorIBPT(c.federal), r.vlNacional);
        EXPECT_EQ(valorIBPT(c.estadual), r.vlEstadual);
        EXPECT_EQ(Currency(), r.vlMunicipal);
    }
}

TEST_F(IBPTServico, DocumentTotalsFollowTheSwitch) {
    setClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    tabela(QStringLiteral("90031100"), 23, QStringLiteral("2026-01-01T00:00:00"),
           QStringLiteral("2026-12-31T00:00:00"), "10", "20", "1");

    // Off: the table, with an item without a row adding nothing, and the table's source.
    ibpt::EstimativaDocumento fora(conn());
    EXPECT_FALSE(fora.OnLine());
    EXPECT_EQ(valorIBPT("31"), fora.Item(produto(QStringLiteral("90031100"), "100"), 23).Total());
    EXPECT_EQ(Currency(), fora.Item(produto(QStringLiteral("99999999"), "500"), 23).Total());
    EXPECT_EQ(valorIBPT("10"), fora.Federal());
    EXPECT_EQ(valorIBPT("20"), fora.Estadual());
    EXPECT_EQ(valorIBPT("1"), fora.Municipal());
    EXPECT_EQ(QStringLiteral("IBPT - tabela da empresa publicadora"), fora.Fonte());
    EXPECT_EQ(0, servidor->requestCount());
    // Without the setting the document still names a source.
    ambiente.define("IVELO_IBPTTABLESOURCE", "");
    EXPECT_EQ(QStringLiteral("IBPT"), ibpt::EstimativaDocumento(conn()).Fonte());

    // On: every item asks the service; the source is the last answer's.
    exec(QStringLiteral("UPDATE tbgParametro SET vlBoolean = 1 WHERE idParametro = 51"));
    servidor->route("GET", QStringLiteral("/api/v1/produtos"),
                    fakes::FakeResponse::text(RespostaValida));
    ibpt::EstimativaDocumento dentro(conn());
    EXPECT_TRUE(dentro.OnLine());
    dentro.Item(produto(QStringLiteral("90031100"), "100"), 23);
    dentro.Item(produto(QStringLiteral("99999999"), "500"), 23);
    EXPECT_EQ(valorIBPT("316.5"), dentro.Total());
    EXPECT_EQ(QStringLiteral("IBPT/empresometro.com.br"), dentro.Fonte());
    EXPECT_EQ(2, servidor->requestCount());

    servidor->enqueue("GET", QStringLiteral("/api/v1/produtos"),
                      fakes::FakeResponse::withStatus(503));
    EXPECT_THROW(dentro.Item(produto(QStringLiteral("90031100"), "100"), 23), ibpt::ErroIBPT);
}

TEST_F(IBPTServico, TestWindowShowsTheEstimateOrTheError) {
    ambiente.define("IVELO_IBPTTESTTOKEN", "token-de-teste");
    ambiente.define("IVELO_IBPTTESTCNPJ", "11222333000181");
    servidor->route("GET", QStringLiteral("/api/v1/produtos"),
                    fakes::FakeResponse::text(RespostaValida));
    TfrmTesteIBPT f;
    auto* token = f.findChild<QLineEdit*>(QStringLiteral("edtToken"));
    EXPECT_EQ(QLineEdit::Password, token->echoMode());
    EXPECT_EQ(QStringLiteral("11222333000181"),
              f.findChild<QLineEdit*>(QStringLiteral("edtCNPJ"))->text());
    f.findChild<QLineEdit*>(QStringLiteral("edtValor"))->setText(QStringLiteral("500,5"));

    dialogs->answer(mrOk, QStringLiteral("158.25"));
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnEnviar")), Qt::LeftButton);
    const QStringList linhas =
            f.findChild<QPlainTextEdit*>(QStringLiteral("mmoRetorno"))->toPlainText().split(u'\n');
    ASSERT_EQ(4, linhas.size());
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Federal:   "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("68.25")));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Municipal: ")));
    EXPECT_EQ(QStringLiteral("Total: 158.25"), linhas[3]);
    EXPECT_EQ(QStringLiteral("token-de-teste"),
              servidor->lastRequest().query.queryItemValue(QStringLiteral("token")));
    EXPECT_EQ(QStringLiteral("500.5"),
              servidor->lastRequest().query.queryItemValue(QStringLiteral("valor")));
    dialogs->verifyConsumed();

    servidor->enqueue("GET", QStringLiteral("/api/v1/produtos"),
                      fakes::FakeResponse::withStatus(500));
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnEnviar")), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("ERRO: Erro ao se comunicar com o servidor IBPT"),
              f.findChild<QPlainTextEdit*>(QStringLiteral("mmoRetorno"))->toPlainText());
}
