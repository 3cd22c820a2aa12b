// The NF-e on the eNotas route: the documents (reference files and the
// recipient's members), and the five operations against the fake gateway
// with their error replies and what each leaves recorded.
#include "Golden.h"
#include "NFeTest.h"
#include "fakes/FakeENotas.h"
#include "fiscal/enotas/NFe_eNotas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using enotas::ResultadoInutilizacao;
using fakes::FakeENotas;
using fakes::FakeResponse;

namespace {

class ENotasNFe : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gateway.servidor().listening());
        dialogs->allowUnscriptedMessages = true;
    }
    enotas::Configuracao config(const QString& endereco = {}) const {
        enotas::Configuracao c;
        c.endereco = endereco.isEmpty() ? gateway.endereco() : endereco;
        c.credencial = FakeENotas::credencial();
        c.opcoes.extraCaFile = FakeENotas::arquivoCA();
        c.opcoes.allowPlainHttp = false;
        c.opcoes.timeoutMs = 20000;
        return c;
    }
    std::unique_ptr<enotas::TNFe> clienteNFe(const QString& endereco = {}) {
        return std::make_unique<enotas::TNFe>(&conn(), config(endereco));
    }
    int vendaSimples(int destinatario = 0) {
        return nota(destinatario ? destinatario : cliente, cfopVenda,
                    {{QStringLiteral("REF-1"), QStringLiteral("Armação acetato"),
                      QStringLiteral("1"), QStringLiteral("100")}});
    }
    QVariant daNota(int idNFe, const QString& coluna) {
        return scalar(QStringLiteral("SELECT ") + coluna +
                              QStringLiteral(" FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                      {{QStringLiteral("n"), idNFe}});
    }
    QJsonObject enviado(int indice = -1) {
        const auto pedidos = gateway.pedidos();
        return QJsonDocument::fromJson((indice < 0 ? pedidos.last() : pedidos.at(indice)).body)
                .object();
    }
    FakeENotas gateway;
};

TEST_F(ENotasNFe, GoldenDevolucaoComChaveReferenciadaEQuantidadeFracionada) {
    Item lente{QStringLiteral("LNT-01"), QStringLiteral("Lente multifocal"), QStringLiteral("1.5"),
               QStringLiteral("80.10")};
    lente.desconto = QStringLiteral("5");
    lente.baseICMS = QStringLiteral("110.00");
    Item estojo{QStringLiteral("EST-02"), QStringLiteral("Estojo"), QStringLiteral("2"),
                QStringLiteral("10")};
    estojo.modBCST = 4;
    estojo.vBCST = QStringLiteral("30");
    estojo.vICMSST = QStringLiteral("1.80");
    const int id = nota(cliente, cfopDevolucao, {lente, estojo}, QStringLiteral("77"));
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("nfe_devolucao.json"),
                  clienteNFe()->DocumentoNFe(QStringLiteral("NFe-41"), id, false));
}

TEST_F(ENotasNFe, GoldenVendaAEmpresaContribuinte) {
    Item armacao{QStringLiteral("ARM-9"), QStringLiteral("Armação metal"), QStringLiteral("3"),
                 QStringLiteral("50")};
    armacao.outros = QStringLiteral("4");
    armacao.aliqIPI = QStringLiteral("5");
    armacao.vlIPI = QStringLiteral("7.50");
    armacao.vlICMS = QStringLiteral("27");
    armacao.baseICMS = QStringLiteral("999");
    Item lente{QStringLiteral("LNT-7"), QStringLiteral("Lente visão simples"), QStringLiteral("1"),
               QStringLiteral("200")};
    lente.aliqICMS = QStringLiteral("18");
    lente.vlICMS = QStringLiteral("36");
    const int id = nota(empresa, cfopVenda, {armacao, lente}, QStringLiteral("78"));
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("nfe_venda_empresa.json"),
                  clienteNFe()->DocumentoNFe(QStringLiteral("NFe-42"), id, true));
}

struct CasoContribuinte {
    const char* nome;
    QVariant tipo;
    const char* indicador; // nullptr: member left out
    bool comInscricao;
};

class ENotasNFeContribuinte : public ENotasNFe,
                              public ::testing::WithParamInterface<CasoContribuinte> {};

TEST_P(ENotasNFeContribuinte, MembrosDoCliente) {
    exec(QStringLiteral("UPDATE tbgPessoa SET idTipoContribuinteICMS = :t WHERE idPessoa = :p"),
         {{QStringLiteral("t"), GetParam().tipo}, {QStringLiteral("p"), empresa}});
    const int id = vendaSimples(empresa);
    const QJsonObject c =
            QJsonDocument::fromJson(clienteNFe()->DocumentoNFe(QStringLiteral("NFe-1"), id, false))
                    .object()
                    .value(QStringLiteral("cliente"))
                    .toObject();
    if (GetParam().indicador)
        EXPECT_EQ(c.value(QStringLiteral("indicadorContribuinteICMS")).toString(),
                  QString::fromUtf8(GetParam().indicador));
    else
        EXPECT_FALSE(c.contains(QStringLiteral("indicadorContribuinteICMS")));
    EXPECT_EQ(c.contains(QStringLiteral("inscricaoEstadual")), GetParam().comInscricao);
    EXPECT_EQ(c.value(QStringLiteral("nome")).toString(), QStringLiteral("LABORATÓRIO"));
    EXPECT_EQ(c.value(QStringLiteral("tipoPessoa")).toString(), QStringLiteral("J"));
}

INSTANTIATE_TEST_SUITE_P(
        Casos, ENotasNFeContribuinte,
        ::testing::Values(CasoContribuinte{"contribuinte", 1, "Contribuinte", true},
                          CasoContribuinte{"nao_contribuinte", 2, "NaoContribuinte", true},
                          CasoContribuinte{"isento", 3, "Isento", false},
                          CasoContribuinte{"sem_tipo", QVariant(), nullptr, false}),
        [](const ::testing::TestParamInfo<CasoContribuinte>& i) {
            return std::string(i.param.nome);
        });

TEST_F(ENotasNFe, DestinatarioDaRedeNaoEConsumidorFinal) {
    const QJsonObject d =
            QJsonDocument::fromJson(clienteNFe()->DocumentoNFe(QStringLiteral("NFe-1"),
                                                               vendaSimples(pjOutraLoja), false))
                    .object();
    EXPECT_FALSE(d.value(QStringLiteral("consumidorFinal")).toBool(true));
    EXPECT_EQ(d.value(QStringLiteral("finalidade")).toString(), QStringLiteral("Normal"));
    EXPECT_FALSE(d.contains(QStringLiteral("nfeReferenciada")));
}

TEST_F(ENotasNFe, CsosnSemLeiauteNaoEnviaNada) {
    exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = 1 WHERE idCFOP = 261"));
    const int id = vendaSimples();
    try {
        clienteNFe()->EnviarNFe(QStringLiteral("NFe-1"), id, false, gateway.empresaId());
        FAIL() << "sem erro";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Erro: CST do ICMS não configurado"));
    }
    EXPECT_TRUE(gateway.pedidos().isEmpty());
    EXPECT_TRUE(daNota(id, QStringLiteral("dsIDNota")).isNull());
}

struct CasoEnvio {
    const char* nome;
    int status; // 0: the fake's own answer (accepted)
    QByteArray corpo;
    bool aceito;
    const char* mensagem; // nullptr: nothing shown
    bool guardaId;        // the note keeps its gateway id afterwards
};

class ENotasNFeEnvio : public ENotasNFe, public ::testing::WithParamInterface<CasoEnvio> {};

TEST_P(ENotasNFeEnvio, Desfecho) {
    const CasoEnvio& c = GetParam();
    if (c.status)
        gateway.falhaUmaVez("POST", QStringLiteral("/nf-e"),
                            FakeResponse::withStatus(c.status, c.corpo));
    const int id = vendaSimples();
    EXPECT_EQ(clienteNFe()->EnviarNFe(QStringLiteral("NFe-7"), id, false, gateway.empresaId()),
              c.aceito);
    if (c.mensagem)
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.mensagem)))
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    else
        EXPECT_TRUE(dialogs->texts().isEmpty())
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(daNota(id, QStringLiteral("dsIDNota")).toString(),
              c.guardaId ? QStringLiteral("NFe-7") : QString());
}

INSTANTIATE_TEST_SUITE_P(
        Casos, ENotasNFeEnvio,
        ::testing::Values(CasoEnvio{"aceita", 0, {}, true, nullptr, true},
                          CasoEnvio{"recusada_400", 400,
                                    FakeENotas::erroMensagem(QStringLiteral("Message"),
                                                             QStringLiteral("Série inválida")),
                                    false, "HOUVE UM ERRO! \r\rMensagem: Série inválida", false},
                          CasoEnvio{"sem_acesso_401", 401,
                                    FakeENotas::erroCodigoLista(QStringLiteral("9"),
                                                                QStringLiteral("Sem acesso")),
                                    false, "HOUVE UM ERRO! \r\rCódigo: 9\r\rMensagem: Sem acesso",
                                    false},
                          // The gateway may hold it: the id stays to be asked about.
                          CasoEnvio{"erro_interno_500", 500, "falhou", false,
                                    "ERRO interno do servidor.", true},
                          CasoEnvio{"outro_status_404", 404, {}, false, nullptr, false}),
        [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

TEST_F(ENotasNFe, GatewayRecusaChaveReferenciadaComDigitoErradoENadaFicaGravado) {
    const int id = nota(cliente, cfopDevolucao,
                        {{QStringLiteral("LNT-01"), QStringLiteral("Lente"), QStringLiteral("1"),
                          QStringLiteral("80")}},
                        QStringLiteral("79"));
    const QString errada = ChaveReferenciada.left(43) + QStringLiteral("8");
    exec(QStringLiteral("UPDATE fisDocReferenciadoNFe SET chDoc = :c WHERE idNFe = :n"),
         {{QStringLiteral("c"), errada}, {QStringLiteral("n"), id}});
    EXPECT_FALSE(clienteNFe()->EnviarNFe(QStringLiteral("NFe-9"), id, false, gateway.empresaId()));
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("HOUVE UM ERRO! \r\rMensagem: Chave de acesso referenciada inválida: ") +
            errada))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gateway.recusados(), 1);
    EXPECT_FALSE(gateway.temDocumento(QStringLiteral("NFe-9")));
    EXPECT_TRUE(daNota(id, QStringLiteral("dsIDNota")).toString().isEmpty());
}

TEST(FakeENotasChaves, MintedKeysCarryTheirCheckDigit) {
    for (int n : {1, 101, 999999999})
        EXPECT_TRUE(FakeENotas::chaveValida(FakeENotas::chaveNFCe(n))) << n;
    const QString k = FakeENotas::chaveNFCe(101);
    EXPECT_FALSE(
            FakeENotas::chaveValida(k.left(43) + QString::number((k.right(1).toInt() + 1) % 10)));
}

TEST_F(ENotasNFe, ConsultaAtualizaANotaEGuardaAChaveQueARespostaNaoTraz) {
    const int id = vendaSimples();
    auto c = clienteNFe();
    ASSERT_TRUE(c->EnviarNFe(QStringLiteral("NFe-8"), id, false, gateway.empresaId()));
    QString danfe, xml;
    EXPECT_EQ(c->ConsultarNFe(QStringLiteral("NFe-8"), id, false, gateway.empresaId(), danfe, xml,
                              true),
              QStringLiteral("Autorizada"));
    EXPECT_TRUE(danfe.endsWith(QLatin1String("/danfe/NFe-8.pdf")));
    EXPECT_TRUE(xml.endsWith(QLatin1String("/xml/NFe-8.xml")));
    const QString chave = gateway.chaveDe(QStringLiteral("NFe-8"));
    EXPECT_EQ(daNota(id, QStringLiteral("chNFE")).toString(), chave);
    EXPECT_EQ(daNota(id, QStringLiteral("idSituacaoNFe")).toInt(), 1);
    EXPECT_EQ(daNota(id, QStringLiteral("dsSituacao")).toString(),
              QStringLiteral("Autorizado o uso da NF-e"));

    // A later reply without the key keeps it.
    gateway.falhaUmaVez(
            "GET", QStringLiteral("/nf-e/NFe-8"),
            FakeResponse::text(
                    R"({"status":"Cancelada","motivoStatus":"Cancelamento homologado","serie":"1"})"));
    EXPECT_EQ(c->ConsultarNFe(QStringLiteral("NFe-8"), id, false, gateway.empresaId(), danfe, xml,
                              true),
              QStringLiteral("Cancelada"));
    EXPECT_EQ(daNota(id, QStringLiteral("chNFE")).toString(), chave);
    EXPECT_EQ(daNota(id, QStringLiteral("idSituacaoNFe")).toInt(), 2);
    EXPECT_TRUE(danfe.isEmpty());
}

TEST_F(ENotasNFe, ConsultaSemSerieNaoGravaNada) {
    const int id = vendaSimples();
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dsIDNota = 'NFe-3' WHERE idNFe = :n"),
         {{QStringLiteral("n"), id}});
    gateway.falhaUmaVez("GET", QStringLiteral("/nf-e/NFe-3"),
                        FakeResponse::text(R"({"status":"Autorizada","motivoStatus":"ok"})"));
    QString danfe, xml;
    EXPECT_EQ(clienteNFe()->ConsultarNFe(QStringLiteral("NFe-3"), id, false, gateway.empresaId(),
                                         danfe, xml, true),
              QString());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("Erro: ")));
    EXPECT_TRUE(daNota(id, QStringLiteral("idSituacaoNFe")).isNull());
}

TEST_F(ENotasNFe, ConsultaComErroDeMensagem) {
    gateway.falhaUmaVez("GET", QStringLiteral("/nf-e/NFe-3"),
                        FakeResponse::withStatus(
                                400, FakeENotas::erroMensagem(QStringLiteral("mensagem"),
                                                              QStringLiteral("Nota inexistente"))));
    QString danfe, xml;
    EXPECT_EQ(clienteNFe()->ConsultarNFe(QStringLiteral("NFe-3"), vendaSimples(), false,
                                         gateway.empresaId(), danfe, xml, false),
              QString());
    EXPECT_TRUE(dialogs->shown(QStringLiteral("ERRO AO CONSULTAR A NOTA: \r\rNota inexistente")));
}

TEST_F(ENotasNFe, CartasDeCorrecaoNumeradasAindaQueRecusadas) {
    const int id = vendaSimples();
    auto c = clienteNFe();
    ASSERT_TRUE(c->EnviarNFe(QStringLiteral("NFe-9"), id, false, gateway.empresaId()));
    EXPECT_TRUE(c->EnviarCartaCorrecao(QStringLiteral("NFe-9"), id, false, gateway.empresaId(),
                                       QStringLiteral("  Corrige o endereço do destinatário  ")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Carta de Correção emitida com sucesso!")));
    gateway.falhaUmaVez("POST", QStringLiteral("/nf-e/cartaCorrecao"),
                        FakeResponse::withStatus(400, "texto do erro"));
    EXPECT_FALSE(c->EnviarCartaCorrecao(QStringLiteral("NFe-9"), id, false, gateway.empresaId(),
                                        QStringLiteral("Corrige o bairro do destinatário")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("HOUVE UM ERRO! \r\rCódigo 400\r\rtexto do erro")));
    EXPECT_TRUE(c->EnviarCartaCorrecao(QStringLiteral("NFe-9"), id, false, gateway.empresaId(),
                                       QString(1200, QLatin1Char('x'))));

    const auto cartas = gateway.cartas();
    ASSERT_EQ(cartas.size(), 2);
    const QJsonObject primeira = QJsonDocument::fromJson(cartas.at(0)).object();
    EXPECT_EQ(primeira.value(QStringLiteral("numero")).toInt(), 1);
    EXPECT_EQ(primeira.value(QStringLiteral("correcao")).toString(),
              QStringLiteral("Corrige o endereço do destinatário"));
    EXPECT_EQ(
            primeira.value(QStringLiteral("nfe")).toObject().value(QStringLiteral("id")).toString(),
            QStringLiteral("NFe-9"));
    const QJsonObject terceira = QJsonDocument::fromJson(cartas.at(1)).object();
    EXPECT_EQ(terceira.value(QStringLiteral("numero")).toInt(), 3);
    EXPECT_EQ(terceira.value(QStringLiteral("correcao")).toString().size(), 1000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCartaCorrecao WHERE idNFe = :n"),
                     {{QStringLiteral("n"), id}})
                      .toInt(),
              3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsCorrecao FROM fisCartaCorrecao WHERE idNFe = :n AND "
                                    "nnSequencia = 3"),
                     {{QStringLiteral("n"), id}})
                      .toString()
                      .size(),
              1000);
    EXPECT_EQ(terceira.value(QStringLiteral("id")).toString(),
              scalar(QStringLiteral("SELECT idCartaCorrecao FROM fisCartaCorrecao WHERE idNFe = :n "
                                    "AND nnSequencia = 3"),
                     {{QStringLiteral("n"), id}})
                      .toString());
}

TEST_F(ENotasNFe, CancelamentoAceitoERecusado) {
    const int id = vendaSimples();
    auto c = clienteNFe();
    ASSERT_TRUE(c->EnviarNFe(QStringLiteral("NFe-5"), id, false, gateway.empresaId()));
    EXPECT_TRUE(c->CancelaNFe(QStringLiteral("NFe-5"), id, false, gateway.empresaId(),
                              QStringLiteral("desistência do cliente")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Nota cancelada com sucesso!")));
    EXPECT_EQ(gateway.statusDe(QStringLiteral("NFe-5")), QStringLiteral("Cancelada"));
    EXPECT_TRUE(gateway.pedidos().last().body.isEmpty());
    gateway.falhaUmaVez("DELETE", QStringLiteral("/nf-e/NFe-5"),
                        FakeResponse::withStatus(
                                400, FakeENotas::erroMensagem(QStringLiteral("Message"),
                                                              QStringLiteral("Prazo excedido"))));
    EXPECT_FALSE(c->CancelaNFe(QStringLiteral("NFe-5"), id, false, gateway.empresaId(),
                               QStringLiteral("desistência do cliente")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("HOUVE UM ERRO! \r\rMensagem: Prazo excedido")));
}

struct CasoInutilizacao {
    const char* nome;
    int status; // 0: accepted; -1: nobody listens; -2: no company id
    QByteArray corpo;
    ResultadoInutilizacao::Estado estado;
    const char* texto;
    const char* mensagem; // nullptr: nothing shown; "Erro: " a general failure
};

class ENotasNFeInutilizacao : public ENotasNFe,
                              public ::testing::WithParamInterface<CasoInutilizacao> {};

TEST_P(ENotasNFeInutilizacao, TresDesfechos) {
    const CasoInutilizacao& c = GetParam();
    if (c.status > 0)
        gateway.falhaUmaVez("POST", QStringLiteral("/nf-e/inutilizacao"),
                            FakeResponse::withStatus(c.status, c.corpo));
    auto cli = clienteNFe(c.status == -1 ? FakeENotas::enderecoRecusado() : QString());
    // Longer than the record holds: cut before it is sent.
    const QString motivo = QStringLiteral("  Numeração pulada por falha do sistema ") +
                           QString(260, QLatin1Char('.'));
    const ResultadoInutilizacao r = cli->InutilizarFaixaNumeracao(
            QStringLiteral("inut-12"), QStringLiteral("1"), 12, 130, false,
            c.status == -2 ? QStringLiteral("  ") : gateway.empresaId(), motivo, 1, Agora);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_EQ(r.texto, QString::fromUtf8(c.texto));
    if (!c.mensagem)
        EXPECT_TRUE(dialogs->texts().isEmpty())
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    else
        EXPECT_TRUE(dialogs->texts().last().startsWith(QString::fromUtf8(c.mensagem)))
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int gravadas = scalar(QStringLiteral("SELECT COUNT(*) FROM fisNFeInutilizacao")).toInt();
    EXPECT_EQ(gravadas, r.aceita() ? 1 : 0);
    if (c.status == -2) {
        EXPECT_TRUE(gateway.pedidos().isEmpty());
        return;
    }
    if (c.status == -1) return;
    const QJsonObject enviado = QJsonDocument::fromJson(gateway.pedidos().last().body).object();
    EXPECT_EQ(enviado.value(QStringLiteral("numeroInicial")).toInt(), 12);
    EXPECT_EQ(enviado.value(QStringLiteral("numeroFinal")).toInt(), 130);
    EXPECT_EQ(enviado.value(QStringLiteral("justificativa")).toString(),
              motivo.left(250).trimmed());
    if (r.aceita()) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT dsMotivo FROM fisNFeInutilizacao")).toString(),
                  motivo.left(250).trimmed());
        EXPECT_EQ(scalar(QStringLiteral("SELECT dsJsonEnvio FROM fisNFeInutilizacao"))
                          .toString()
                          .toUtf8(),
                  gateway.pedidos().last().body);
        EXPECT_EQ(scalar(QStringLiteral("SELECT dsIDNota FROM fisNFeInutilizacao")).toString(),
                  QStringLiteral("inut-12"));
    }
}

using Estado = ResultadoInutilizacao::Estado;
INSTANTIATE_TEST_SUITE_P(
        Casos, ENotasNFeInutilizacao,
        ::testing::Values(
                CasoInutilizacao{"aceita", 0, {}, Estado::Aceita, "", nullptr},
                CasoInutilizacao{"recusada_400", 400,
                                 FakeENotas::erroCodigoLista(QStringLiteral("7"),
                                                             QStringLiteral("Faixa já utilizada")),
                                 Estado::Recusada, "Erro. Código: 7 - Mensagem: Faixa já utilizada",
                                 "HOUVE UM ERRO! \r\rCódigo: 7\r\rMensagem: Faixa já utilizada"},
                CasoInutilizacao{"recusada_404",
                                 404,
                                 {},
                                 Estado::Recusada,
                                 "Erro. O eNotas recusou a inutilização (status 404).",
                                 nullptr},
                CasoInutilizacao{"erro_interno_500", 500, "falha", Estado::NaoConcluida, "Erro.",
                                 "ERRO interno do servidor."},
                CasoInutilizacao{"sem_conexao",
                                 -1,
                                 {},
                                 Estado::NaoConcluida,
                                 "Erro. O eNotas não respondeu à inutilização.",
                                 "Erro: "},
                CasoInutilizacao{"sem_empresa",
                                 -2,
                                 {},
                                 Estado::Recusada,
                                 "Erro. A loja não tem o ID da empresa no eNotas.",
                                 "A loja não tem o ID da empresa no eNotas"}),
        [](const ::testing::TestParamInfo<CasoInutilizacao>& i) {
            return std::string(i.param.nome);
        });

} // namespace
