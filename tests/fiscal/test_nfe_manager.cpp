// The manager's NF-e client: the tx2 document of stored notes (reference
// files), the building errors, and the cloud operations against a fake cloud.
#include "AmbienteTeste.h"
#include "Golden.h"
#include "NFeTest.h"
#include "core/Geral.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "fiscal/manager/NFe.h"

#include <memory>

using fakes::FakeHttpServer;
using fakes::FakeResponse;
using manager::TNFe;

namespace {

class NFeManager : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TestCertificates::instance().ok());
        nuvem = std::make_unique<FakeHttpServer>(TestCertificates::instance());
        ASSERT_TRUE(nuvem->listening());
    }
    std::unique_ptr<TNFe> clienteNFe() {
        net::Options o;
        o.extraCaFile = TestCertificates::instance().caFile;
        o.timeoutMs = 10000;
        return std::make_unique<TNFe>(&conn(),
                                      manager::Servicos({QString(), nuvem->baseUrl()}, {}, o));
    }
    // The document with its emission date-time (which carries the
    // workstation's UTC offset) put in a fixed place-holder.
    QString documento(int idNFe) {
        auto c = clienteNFe();
        c->idNFE = idNFe;
        return c->MontaTX2().replace(TGeral::DateTimeToUTC(Agora), QStringLiteral("<DATA-HORA>"));
    }
    QVariant daNota(int idNFe, const QString& coluna) {
        return scalar(QStringLiteral("SELECT ") + coluna +
                              QStringLiteral(" FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                      {{QStringLiteral("n"), idNFe}});
    }
    static QString campo(const fakes::HttpRequestRecord& r, const QString& nome) {
        for (const auto& [k, v] : r.formFields())
            if (k == nome) return v;
        return {};
    }
    int vendaSimples() {
        return nota(cliente, cfopVenda,
                    {{QStringLiteral("REF-1"), QStringLiteral("Armação acetato"),
                      QStringLiteral("1"), QStringLiteral("100")}});
    }
    static inline const QString Chave =
            QStringLiteral("35260361099008000141550010000001231000001230");
    std::unique_ptr<FakeHttpServer> nuvem;
};

TEST_F(NFeManager, GoldenDevolucaoComChaveReferenciadaEQuantidadeFracionada) {
    Item lente{QStringLiteral("LNT-01"), QStringLiteral("Lente multifocal"), QStringLiteral("1.5"),
               QStringLiteral("80.10")};
    lente.desconto = QStringLiteral("5");
    lente.baseICMS = QStringLiteral("110.00");
    lente.frete = QStringLiteral("2.5");
    Item estojo{QStringLiteral("EST-02"), QStringLiteral("Estojo"), QStringLiteral("2"),
                QStringLiteral("10")};
    estojo.modBCST = 4;
    estojo.vBCST = QStringLiteral("30");
    estojo.vICMSST = QStringLiteral("1.80");
    const int id = nota(cliente, cfopDevolucao, {lente, estojo}, QStringLiteral("77"), 1, 4,
                        QStringLiteral("2.50"), QStringLiteral("141.65"));
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("nfe_devolucao.tx2"),
                  documento(id).toUtf8());
}

TEST_F(NFeManager, GoldenVendaAEmpresaSemPagamento) {
    Item armacao{QStringLiteral("ARM-9"), QStringLiteral("Armação metal"), QStringLiteral("3"),
                 QStringLiteral("50")};
    armacao.aliqICMS = QStringLiteral("0");
    armacao.vlICMS = QStringLiteral("0");
    armacao.outros = QStringLiteral("4");
    armacao.aliqIPI = QStringLiteral("5");
    armacao.vlIPI = QStringLiteral("7.50");
    Item lente{QStringLiteral("LNT-7"), QStringLiteral("Lente visão simples"), QStringLiteral("1"),
               QStringLiteral("200")};
    lente.aliqICMS = QStringLiteral("18");
    lente.vlICMS = QStringLiteral("36");
    const int id = nota(empresa, cfopVenda, {armacao, lente}, QStringLiteral("78"), 17, 1,
                        QStringLiteral("0"), QStringLiteral("361.50"));
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("nfe_venda_empresa.tx2"),
                  documento(id).toUtf8());
}

TEST_F(NFeManager, DocumentoSemReferenciaNemTransporteProprio) {
    const QString d = documento(vendaSimples());
    EXPECT_FALSE(d.contains(QLatin1String("NREF")));
    EXPECT_TRUE(d.contains(QLatin1String("finNFe_B25=1\r\n")));
    EXPECT_TRUE(d.contains(QLatin1String("INDFINAL_B25A=1\r\n")));
    // Freight mode 9 without carrier: only the mode.
    EXPECT_TRUE(d.contains(QLatin1String("\r\nmodFrete_X02=9\r\n\r\nINCLUIRPARTE=YA")));
    // The customer's landline has 5 characters: no fone_E16; an item without
    // freight has no vFrete_I15, the note's freight is still in the totals.
    EXPECT_FALSE(d.contains(QLatin1String("fone_E16")));
    EXPECT_FALSE(d.contains(QLatin1String("vFrete_I15")));
    EXPECT_TRUE(d.contains(QLatin1String("vFrete_W08=0.00")));
    EXPECT_FALSE(d.contains(QLatin1String("modBCST_N18")));
    EXPECT_TRUE(d.endsWith(QLatin1String("\r\n\r\nSALVAR\r\n")));
}

TEST_F(NFeManager, AmbienteDeHomologacaoSalvoSeProducaoConfigurada) {
    AmbienteTeste ambiente;
    const int n = vendaSimples();
    const struct {
        const char* valor;
        const char* linha;
    } casos[] = {{nullptr, "\r\ntpAmb_B24=2\r\n"},
                 {"1", "\r\ntpAmb_B24=1\r\n"},
                 {"producao", "\r\ntpAmb_B24=2\r\n"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "sem configuração");
        ambiente.define("IVELO_FISCALMANAGERNFEENVIRONMENT",
                        c.valor ? QByteArray(c.valor) : QByteArray());
        EXPECT_TRUE(documento(n).contains(QLatin1String(c.linha)));
    }
}

TEST_F(NFeManager, DocumentoSemCodigoDoMunicipioRecusadoComONomeDaCidade) {
    const int n = vendaSimples();
    exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = NULL"));
    auto c = clienteNFe();
    c->idNFE = n;
    try {
        c->MontaTX2();
        ADD_FAILURE() << "built";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ivelo::exceptionMessage(e).contains(QStringLiteral("\"Campinas\"")))
                << ivelo::exceptionMessage(e).toStdString();
    }
}

TEST_F(NFeManager, DestinatarioLojaDaRedeNaoEConsumidorFinal) {
    const QString d = documento(nota(pjOutraLoja, cfopVenda,
                                     {{QStringLiteral("R"), QStringLiteral("D"),
                                       QStringLiteral("1"), QStringLiteral("1")}}));
    EXPECT_TRUE(d.contains(QLatin1String("INDFINAL_B25A=0\r\n")));
    EXPECT_TRUE(d.contains(QLatin1String("indIEDest_E16A=1\r\nIE_E17=244000111119\r\n")));
}

TEST_F(NFeManager, TelefoneDaSoftwareHouseConfiguradoQuandoODesenvolvedorNaoTem) {
    qputenv("IVELO_SOFTWAREHOUSECONTACTPHONE", "8530001000");
    const QString d = documento(vendaSimples());
    qunsetenv("IVELO_SOFTWAREHOUSECONTACTPHONE");
    EXPECT_TRUE(d.contains(QLatin1String(
            "CNPJ_ZD02=11222333000181\r\nxContato_ZD04=Carlos Dev\r\nemail_ZD05=dev@example.com\r\n"
            "fone_ZD06=8530001000\r\n")))
            << d.toStdString();
}

struct CasoErro {
    const char* nome;
    const char* sql; // what breaks the note (:c = the sale CFOP)
    const char* erro;
};

class NFeManagerErro : public NFeManager, public ::testing::WithParamInterface<CasoErro> {};

TEST_P(NFeManagerErro, DocumentoNaoEMontado) {
    const int id = nota(
            empresa, cfopVenda,
            {{QStringLiteral("R"), QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("1")}});
    exec(QString::fromUtf8(GetParam().sql), {{QStringLiteral("c"), cfopVenda}});
    auto c = clienteNFe();
    c->idNFE = id;
    try {
        c->MontaTX2();
        FAIL() << "sem erro";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QString::fromUtf8(GetParam().erro));
    }
}

INSTANTIATE_TEST_SUITE_P(
        Casos, NFeManagerErro,
        ::testing::Values(CasoErro{"csosn_101",
                                   "UPDATE fisCFOP SET idCSOSNPJ = 1 WHERE idCFOP = :c",
                                   "Erro: CST do ICMS não configurado"},
                          CasoErro{"pis_03", "UPDATE fisCFOP SET idCSTPIS = 3 WHERE idCFOP = :c",
                                   "Erro: CST do PIS não configurado"},
                          CasoErro{"cofins_65",
                                   "UPDATE fisCFOP SET idCSTCOFINS = 23 WHERE idCFOP = :c",
                                   "Erro: CST do COFINS não configurado"},
                          CasoErro{"sem_propriedades", "DELETE FROM tbgPropriedades WHERE :c > 0",
                                   "Erro ao montar responsável técnico"}),
        [](const ::testing::TestParamInfo<CasoErro>& i) { return std::string(i.param.nome); });

TEST_F(NFeManager, EmissaoConsultaEGravaASituacao) {
    const int id = vendaSimples();
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                 FakeResponse::text(("06000," + Chave + ",Lote recebido").toUtf8()));
    nuvem->route(
            "GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
            FakeResponse::text(("41," + Chave +
                                ",AUTORIZADA,Autorizado o uso da NF-e,55,123,1,10/03/2026 10:05:00,"
                                "10/03/2026 10:00:00,")
                                       .toUtf8()));
    auto c = clienteNFe();
    EXPECT_TRUE(c->EmitirNFe(id));
    EXPECT_EQ(c->Coringa, QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(daNota(id, QStringLiteral("chNFE")).toString(), Chave);
    EXPECT_EQ(daNota(id, QStringLiteral("idSituacaoNFe")).toInt(), 1);
    EXPECT_EQ(daNota(id, QStringLiteral("nnLote")).toString(), QStringLiteral("55"));
    const auto envio = nuvem->requests().first();
    EXPECT_EQ(campo(envio, QStringLiteral("Grupo")), QStringLiteral("GRUPO ZORVI"));
    EXPECT_EQ(campo(envio, QStringLiteral("CNPJ")), QStringLiteral("61099008000141"));
    EXPECT_EQ(envio.header("Authorization"),
              "Basic " + (QStringLiteral("admin:") + SenhaLoja).toUtf8().toBase64());
    EXPECT_TRUE(campo(envio, QStringLiteral("Arquivo"))
                        .startsWith(QLatin1String("formato=tx2\r\nINCLUIR\r\n")));
    const auto consulta = nuvem->lastRequest().query.queryItems(QUrl::FullyDecoded);
    ASSERT_GE(consulta.size(), 5);
    EXPECT_EQ(consulta.at(3),
              qMakePair(QStringLiteral("filtro"), QStringLiteral("chave=") + Chave));
}

TEST_F(NFeManager, EmissaoJaEnviadaConsultaAChaveDaMensagem) {
    const int id = vendaSimples();
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                 FakeResponse::text(("EXCEPTION,EspdManNFeEnviadaJaExisteException,A nota já foi "
                                     "enviada com a chave \"" +
                                     Chave + "\"")
                                            .toUtf8()));
    nuvem->route(
            "GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
            FakeResponse::text(
                    ("41," + Chave + ",AUTORIZADA,Autorizado o uso da NF-e,55,123,1,,,").toUtf8()));
    auto c = clienteNFe();
    EXPECT_TRUE(c->EmitirNFe(id));
    EXPECT_EQ(daNota(id, QStringLiteral("chNFE")).toString(), Chave);
}

TEST_F(NFeManager, EmissaoRecusadaLevantaOTerceiroCampo) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                 FakeResponse::text("EXCEPTION,EspdManNFe,Rejeição: CNPJ inválido"));
    auto c = clienteNFe();
    try {
        c->EmitirNFe(vendaSimples());
        FAIL() << "sem erro";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Rejeição: CNPJ inválido"));
    }
    EXPECT_EQ(nuvem->requestCount(), 1);
}

TEST_F(NFeManager, ConsultaNaoLevaValoresDeOutraNota) {
    const int primeira = vendaSimples();
    const int segunda = vendaSimples();
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dsSituacao = 'motivo guardado', "
                        "dsIDNota = 'NFe-9' WHERE idNFe = :n"),
         {{QStringLiteral("n"), segunda}});
    nuvem->route(
            "GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
            FakeResponse::text(("41," + Chave + ",AUTORIZADA,Autorizado,55,123,1,,,").toUtf8()));
    auto c = clienteNFe();
    EXPECT_EQ(c->ConsultarNota(primeira, Chave), QStringLiteral("Autorizado"));
    EXPECT_EQ(c->ConsultarNota(segunda, Chave), QStringLiteral("Autorizado"));
    EXPECT_EQ(daNota(segunda, QStringLiteral("dsSituacao")).toString(),
              QStringLiteral("motivo guardado"));
    EXPECT_EQ(daNota(segunda, QStringLiteral("dsIDNota")).toString(), QStringLiteral("NFe-9"));
    EXPECT_TRUE(daNota(primeira, QStringLiteral("dsIDNota")).isNull());
}

TEST_F(NFeManager, ConsultaSemRegistro) {
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                 FakeResponse::text("Nenhum registro encontrado"));
    auto c = clienteNFe();
    EXPECT_THROW(c->ConsultarNota(vendaSimples(), Chave), ivelo::Exception);
}

TEST_F(NFeManager, ConsultaPorNumeroExigeDataDeCancelamentoValida) {
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                 FakeResponse::text(
                         ("41," + Chave + ",CANCELADA,Cancelada,55,123,1,,,31/02/2026").toUtf8()));
    auto c = clienteNFe();
    const int id = vendaSimples();
    EXPECT_THROW(c->ConsultarNotaNumero(id, QStringLiteral("123"), QStringLiteral("41")),
                 ivelo::Exception);
    EXPECT_TRUE(daNota(id, QStringLiteral("idSituacaoNFe")).isNull());
    const auto itens = nuvem->lastRequest().query.queryItems(QUrl::FullyDecoded);
    EXPECT_TRUE(itens.contains(qMakePair(QStringLiteral("filtro"), QStringLiteral("nnf=123"))));
    EXPECT_TRUE(itens.contains(qMakePair(QStringLiteral("codnf"), QStringLiteral("41"))));
    EXPECT_EQ(itens.last(), qMakePair(QStringLiteral("origem"), QStringLiteral("1")));
}

struct CasoResolve {
    const char* nome;
    const char* resposta; // {chave} is the note's key
    bool sucesso;
};

class NFeManagerResolve : public NFeManager, public ::testing::WithParamInterface<CasoResolve> {};

TEST_P(NFeManagerResolve, SoUmaRespostaSobreANotaResolve) {
    const int id = vendaSimples();
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/resolve"),
                 FakeResponse::text(QString::fromUtf8(GetParam().resposta)
                                            .replace(QStringLiteral("{chave}"), Chave)
                                            .toUtf8()));
    auto c = clienteNFe();
    c->idNFE = id;
    if (GetParam().sucesso)
        EXPECT_TRUE(c->ResolverNota(Chave));
    else
        EXPECT_THROW(c->ResolverNota(Chave), ivelo::Exception);
}

INSTANTIATE_TEST_SUITE_P(
        Casos, NFeManagerResolve,
        ::testing::Values(CasoResolve{"resolvida", "41,{chave},AUTORIZADA,Autorizado o uso da NF-e",
                                      true},
                          CasoResolve{"excecao", "EXCEPTION,EspdManNFe,Nota não encontrada", false},
                          CasoResolve{"vazia", "", false},
                          CasoResolve{"outra_coisa", "<html>Service Unavailable</html>", false}),
        [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

TEST_F(NFeManager, CancelamentoCortaAJustificativaEExigeOEvento) {
    const int id = vendaSimples();
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/cancela"),
                   FakeResponse::text("135,Evento registrado e vinculado a NF-e"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/cancela"),
                   FakeResponse::text("EXCEPTION,EspdManNFe,Prazo de cancelamento excedido"));
    auto c = clienteNFe();
    EXPECT_TRUE(c->CancelarNota(id, Chave, QString(300, QLatin1Char('j'))));
    EXPECT_EQ(campo(nuvem->lastRequest(), QStringLiteral("Justificativa")).size(), 255);
    EXPECT_EQ(campo(nuvem->lastRequest(), QStringLiteral("ChaveNota")), Chave);
    try {
        c->CancelarNota(id, Chave, QStringLiteral("justificativa longa o bastante"));
        FAIL() << "sem erro";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Prazo de cancelamento excedido"));
    }
}

TEST_F(NFeManager, CartaDeCorrecaoComoEventoNumeradaPelaMaiorSequencia) {
    const int id = vendaSimples();
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET chNFE = :c WHERE idNFe = :n"),
         {{QStringLiteral("c"), Chave}, {QStringLiteral("n"), id}});
    // A letter numbered 3 (the first two were removed): the next is 4.
    exec(QStringLiteral("INSERT INTO fisCartaCorrecao (idNFe, nnSequencia, nnLote, dsCorrecao, "
                        "dtRegistro) VALUES (:n, 3, 1, 'antiga', :d)"),
         {{QStringLiteral("n"), id}, {QStringLiteral("d"), Agora}});
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                   FakeResponse::text(
                           "135,Evento registrado,x,y,AUTORIZADA - Carta de correção registrada"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                   FakeResponse::text("EXCEPTION,EspdManNFe,x,Rejeição: sequência"));
    auto c = clienteNFe();
    const QString correcao = QStringLiteral("Endereço do destinatário:\r\nRua das Flores, 45");
    EXPECT_EQ(c->EnviarCartaCorrecao(id, correcao),
              QStringLiteral("135\r\rAUTORIZADA - Carta de correção registrada"));
    const QString evento = campo(nuvem->lastRequest(), QStringLiteral("Arquivo"));
    EXPECT_EQ(evento,
              QStringLiteral("Documento=CCE\rChaveNota=") + Chave +
                      QStringLiteral(
                              "\rdhEvento=2026-03-10T10:00:00\rOrgao=35\rSeqEvento=4\r"
                              "Correcao=Endereço do destinatário:  Rua das Flores, 45\rLote=1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCartaCorrecao WHERE idNFe = :n AND "
                                    "nnSequencia = 4"),
                     {{QStringLiteral("n"), id}})
                      .toInt(),
              1);
    // Refused: answered with the fourth field, nothing recorded.
    EXPECT_EQ(c->EnviarCartaCorrecao(id, correcao), QStringLiteral("Rejeição: sequência"));
    EXPECT_TRUE(campo(nuvem->lastRequest(), QStringLiteral("Arquivo"))
                        .contains(QLatin1String("SeqEvento=5")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCartaCorrecao WHERE idNFe = :n"),
                     {{QStringLiteral("n"), id}})
                      .toInt(),
              2);
}

TEST_F(NFeManager, InutilizacaoPedeALojaEEnviaOsCampos) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"),
                 FakeResponse::text("102,x,Inutilização de número homologado"));
    auto c = clienteNFe();
    EXPECT_THROW(c->InutilizarFaixaNumeracao(QStringLiteral("001"), QStringLiteral("5"),
                                             QStringLiteral("9"),
                                             QStringLiteral("números pulados na emissão")),
                 ivelo::Exception);
    EXPECT_EQ(nuvem->requestCount(), 0);
    c->DadosLoja(loja);
    EXPECT_EQ(c->InutilizarFaixaNumeracao(QStringLiteral("001"), QStringLiteral("5"),
                                          QStringLiteral("9"),
                                          QStringLiteral("números pulados na emissão")),
              QStringLiteral("Inutilização de número homologado"));
    const auto r = nuvem->lastRequest();
    EXPECT_EQ(campo(r, QStringLiteral("Ano")), QStringLiteral("26"));
    EXPECT_EQ(campo(r, QStringLiteral("Serie")), QStringLiteral("1"));
    EXPECT_EQ(campo(r, QStringLiteral("NFIni")), QStringLiteral("5"));
    EXPECT_EQ(campo(r, QStringLiteral("NFFin")), QStringLiteral("9"));
}

TEST_F(NFeManager, PreVisualizacaoRecusadaDeixaOMotivo) {
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/prever"),
                   FakeResponse::text("EXCEPTION,x,Schema inválido"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/prever"),
                   FakeResponse::text("https://nuvem/previa/nota.pdf"));
    auto c = clienteNFe();
    const int id = vendaSimples();
    EXPECT_EQ(c->VisualizaNota(id), QString());
    EXPECT_EQ(c->Coringa, QStringLiteral("Menssagem: Não foi possível gerar a pré-visualização!"));
    EXPECT_EQ(c->VisualizaNota(id), QStringLiteral("https://nuvem/previa/nota.pdf"));
    EXPECT_EQ(campo(nuvem->lastRequest(), QStringLiteral("Url")), QStringLiteral("1"));
}

TEST_F(NFeManager, ValidacaoRejeitadaMostraOTerceiroCampo) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/nfe/valida"),
                 FakeResponse::text("Falha,225,Rejeição: Falha no Schema XML"));
    dialogs->answer(1, QStringLiteral("Rejeição: Falha no Schema XML"));
    auto c = clienteNFe();
    EXPECT_FALSE(c->ValidarNFe(vendaSimples()));
    dialogs->verifyConsumed();
}

TEST_F(NFeManager, ImpressaoDevolveOEnderecoOuOErro) {
    nuvem->enqueue("GET", QStringLiteral("/ManagerAPIWeb/nfe/imprime"),
                   FakeResponse::text("https://nuvem/danfe/nota.pdf"));
    nuvem->enqueue("GET", QStringLiteral("/ManagerAPIWeb/nfe/imprime"),
                   FakeResponse::text("EXCEPTION,x,Nota não autorizada"));
    auto c = clienteNFe();
    c->DadosLoja(loja);
    EXPECT_EQ(c->ImprimirNota(Chave, QStringLiteral("DANFE")),
              QStringLiteral("https://nuvem/danfe/nota.pdf"));
    EXPECT_TRUE(nuvem->lastRequest().query.queryItems().contains(
            qMakePair(QStringLiteral("Documento"), QStringLiteral("DANFE"))));
    EXPECT_EQ(c->ImprimirNota(Chave, QString()), QStringLiteral("Nota não autorizada"));
}

} // namespace
