// The coupon client against the fake agent: the document it builds from a
// sale, emission, cancellation, printing, e-mail, the DANFE, and what each
// writes in the database.
#include "CFeTest.h"
#include "fakes/FakeManager.h"
#include "Golden.h"

#include "platform/net/Espera.h"

#include <QRegularExpression>
#include <optional>

using fakes::FakeResponse;

namespace {

// Runs the coupon client against the fake agent. The tests build a sale, script the agent's status
// and replies, call one operation, and then compare the coupon and event rows and the requests
// that were received.
class CFe : public CFeTest {
protected:
    // Two items (one without IBPT rate) and two payments, one on a card terminal.
    int vendaCompleta(int pessoa, bool fisica = true) {
        const int v = venda(pessoa, fisica);
        item(v,
             produto(QStringLiteral("1001"), QStringLiteral("Armação Aviador"),
                     QStringLiteral("90031100")),
             2, 150, 10);
        // The description breaks the line and goes on with text shaped like a field of the
        // document, so the golden files also fix what the builder makes of such a text.
        item(v,
             produto(QStringLiteral("1002"), QStringLiteral("Estojo\r\nxNome_E04=X"),
                     QStringLiteral("42029200")),
             1, 80.5);
        pagamento(v, 1, 1, 100);
        // Four decimals on purpose: three times 76.8333 is 230.4999, which rounds to 230.50, while
        // three instalments rounded first to 76.83 would give 230.49.
        pagamento(v, 3, 3, 76.8333, QStringLiteral("5"));
        return v;
    }

    // `ultimaChave` is the last key the module says it holds. Left empty it stands for a module
    // without one, which matters when a reply does not confirm the emission.
    void statusOk(const QString& ultimaChave = {}) {
        rota("GET", QStringLiteral("sat/status"), status(true, true, ultimaChave));
    }
};

TEST_F(CFe, GoldenDocumentoLidoDaVenda) {
    struct Caso {
        const char* arquivo;
        // Deferred, so the sale of a case is created in its own turn and under its own trace.
        std::function<int()> prepara;
    };
    const Caso casos[] = {
            {"cfe_banco_pessoa_fisica.tx2", [this] { return vendaCompleta(cliente); }},
            {"cfe_banco_empresa_desconto.tx2",
             [this] {
                 const int empresa = pessoaJuridica(QStringLiteral("Cliente PJ"),
                                                    QStringLiteral("Compradora Ltda"),
                                                    QStringLiteral("11444777000161"));
                 const int v = vendaCompleta(empresa, false);
                 // Added after the sale because the discount row needs its id.
                 exec(QStringLiteral(
                              "INSERT INTO segVendaDesconto (idVenda, prDesconto) VALUES (:v, 90)"),
                      {{QStringLiteral("v"), v}});
                 return v;
             }},
            // No customer: the shop's own fields are there all the same.
            {"cfe_banco_sem_cliente.tx2", [this] { return vendaCompleta(0); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const int v = c.prepara();
        // The argument is the number of items the client must find; vendaCompleta always makes
        // two.
        auto cf = cliente_cfe(2);
        // Only builds the document, which is left in CupomFiscal; the agent is not called.
        cf->MontaDocumento(v);
        ComparaGolden(QStringLiteral("fiscal"), QString::fromLatin1(c.arquivo),
                      manager::tx2::Texto(cf->CupomFiscal).toUtf8());
    }
}

TEST_F(CFe, QuantidadeDeItensDiferenteRecusaODocumento) {
    // The status would be accepted, so a refusal here cannot be blamed on the agent.
    statusOk();
    const int v = vendaCompleta(cliente);
    // The sale has 2 items: one too few, one too many and a negative count must all be refused,
    // never sent with what was found.
    for (int esperado : {-1, 1, 3}) {
        auto cf = cliente_cfe(esperado);
        try {
            cf->EmitirCFe(v);
            FAIL() << "built with " << esperado << " items expected";
        } catch (const ivelo::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erro ao listar produtos"));
        }
    }
    // A shop without an IBPT token still lists every item of the sale.
    exec(QStringLiteral("UPDATE tbgParametrosEmpresa SET TokenIBPT = NULL"));
    EXPECT_NO_THROW(cliente_cfe(2)->MontaDocumento(v));
    // Not even the status was asked: the count of items is checked before the first contact with
    // the agent.
    EXPECT_EQ(agente.requestCount(), 0);
    EXPECT_TRUE(cupons(v).isEmpty());
}

TEST_F(CFe, EstimativaOnLine) {
    // With this parameter on, the tax estimate is asked of ConsultaIBPT, which the test replaces
    // so that no service is called.
    exec(QStringLiteral("UPDATE tbgParametro SET vlBoolean = 1 WHERE idParametro = 51"));
    const int v = vendaCompleta(cliente);
    auto cf = cliente_cfe(2);
    // A failing service stops the document.
    cf->ConsultaIBPT = [](const ibpt::ProdutoIBPT&) -> ibpt::TImpIBPT { throw ibpt::ErroIBPT(); };
    try {
        cf->MontaDocumento(v);
        FAIL() << "built without the IBPT service";
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro ao se comunicar com o servidor IBPT"));
    }
    // Records what the builder asks, so the data sent for an item can be checked as well as the
    // sums.
    QList<ibpt::ProdutoIBPT> pedidos;
    cf->ConsultaIBPT = [&](const ibpt::ProdutoIBPT& p) {
        pedidos << p;
        ibpt::TImpIBPT r;
        // Parsed from text, so the values are exact decimals and their sum can be compared digit
        // by digit.
        Currency::parse(QStringLiteral("1.11"), r.vlNacional);
        Currency::parse(QStringLiteral("2.22"), r.vlEstadual);
        Currency::parse(QStringLiteral("0.5"), r.vlMunicipal);
        r.Fonte = QStringLiteral("IBPT/teste");
        return r;
    };
    // The same client builds again after the failure; two queries and a total of two items below
    // show that nothing of the first attempt was carried over.
    cf->MontaDocumento(v);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.at(0).token, QStringLiteral("token-ibpt"));
    EXPECT_EQ(pedidos.at(0).cnpj, QStringLiteral("11444777000161"));
    EXPECT_EQ(pedidos.at(0).ncm, QStringLiteral("90031100"));
    EXPECT_EQ(pedidos.at(0).uf, QStringLiteral("SP"));
    // The value of the whole item, 2 × 150, not of one unit.
    EXPECT_EQ(pedidos.at(0).valor.toPlainString(2), QStringLiteral("300.00"));
    // 1.11 + 2.22 + 0.5 = 3.83 for an item.
    EXPECT_TRUE(cf->CupomFiscal.contains(QStringLiteral("vItem12741_M02=3.83")));
    // The total adds the two items: 2 × 3.83 = 7.66.
    EXPECT_TRUE(cf->CupomFiscal.contains(QStringLiteral("vCFeLei12741_W22=7.66")));
    EXPECT_TRUE(cf->infCPL.contains(QStringLiteral("Fonte: IBPT/teste;")))
            << cf->infCPL.toStdString();
}

TEST_F(CFe, EmissaoConfirmadaGravaCupomEEvento) {
    const int v = vendaCompleta(cliente);
    const QString k = chave(321);
    statusOk(k);
    // The code, the key and a text, parted by commas. The coupon is recorded with the key of this
    // reply.
    rota("POST", QStringLiteral("nfce/envia"), ("06000," + k + ",Emitido com sucesso").toUtf8());
    auto cf = cliente_cfe(2);
    cf->EmitirCFe(v);
    EXPECT_TRUE(Local->flEmitiu);
    // The row reads number, key, status and cancelled flag. Nobody passes the number 321: it comes
    // out of the key.
    ASSERT_EQ(cupons(v), QStringList{QStringLiteral("321|%1|1|0").arg(k)});
    const int id =
            scalar(QStringLiteral("SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toInt();
    EXPECT_EQ(eventosCupom(id),
              QStringList{QStringLiteral("1|Cupom fiscal emitido|%1").arg(Local->idUsuario)});
    EXPECT_EQ(cf->CupomVenda(v), id);
    // The document sent is the one built.
    const auto envio = agente.requests();
    // The status GET comes first in the list, so the emission is looked for by its method.
    const auto it = std::find_if(envio.cbegin(), envio.cend(),
                                 [](const auto& r) { return r.method == "POST"; });
    ASSERT_NE(it, envio.cend());
    // Compared after form decoding, which shows that accents and line breaks of the document
    // survive the trip.
    EXPECT_EQ(it->formFields().at(0).second, manager::tx2::Texto(cf->CupomFiscal));
}

TEST_F(CFe, EmissaoLidaComoOAgenteResponde) {
    // The code of the fiscal module stands after the session and the key.
    const int v = vendaCompleta(cliente);
    const QString k = chave(322);
    statusOk(k);
    // Here other fields come before 06000, unlike the short reply of the test above, so the client
    // cannot rely on the code being the first field.
    rota("POST", QStringLiteral("nfce/envia"), fakes::FakeManager::cfeEmitido(k));
    cliente_cfe(2)->EmitirCFe(v);
    EXPECT_TRUE(Local->flEmitiu);
    EXPECT_EQ(cupons(v), QStringList{QStringLiteral("322|%1|1|0").arg(k)});
}

TEST_F(CFe, CadaFalhaDoAgenteDeixaAVendaSemCupomEComSuaMensagem) {
    using Falha = fakes::FakeManager::Falha;
    const struct {
        const char* nome;
        Falha falha;
    } casos[] = {{"EXCEPTION com 200", Falha::Excecao},
                 {"EXCEPTION com 500", Falha::ExcecaoHttp500},
                 {"502 de um proxy", Falha::Http502},
                 {"sem resposta a tempo", Falha::TempoEsgotado},
                 // The part that arrived holds "06000": it is no answer all the same.
                 {"corpo cortado", Falha::CorpoCortado}};
    dialogs->allowUnscriptedMessages = true;
    statusOk();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages pile up over the cases; without this, the box of an earlier case would satisfy
        // the check of a later one.
        dialogs->messages.clear();
        // A new sale for each case, so the check for no coupon cannot be affected by the case
        // before.
        const int v = vendaCompleta(cliente);
        // Queued for a single use: the next case finds its own failure and not this one.
        agente.enqueue(
                "POST", fakes::FakeManager::caminho(QStringLiteral("nfce/envia")),
                fakes::FakeManager::resposta(c.falha, QStringLiteral("Sessão do módulo ocupada")));
        QString erro;
        try {
            // A failure may show as a message box or as an exception, depending on its kind, so
            // both are gathered and either will do.
            cliente_cfe(2, 1000)->EmitirCFe(v);
        } catch (const std::exception& e) {
            erro = ivelo::exceptionMessage(e);
        }
        EXPECT_TRUE(dialogs->shown(QStringLiteral("Erro Emissão de Cupom!")) || !erro.isEmpty())
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
        // Whatever the failure, there must be neither a success flag nor a coupon row, since no
        // confirmation was read.
        EXPECT_FALSE(Local->flEmitiu);
        EXPECT_TRUE(cupons(v).isEmpty());
    }
}

TEST_F(CFe, EmissaoSemConfirmacao) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        // What the status gives as the module's last key, which is how a coupon made without a
        // readable confirmation is found.
        QString ultimaChave;
        // When true, that key already belongs to a coupon of another sale, so it says nothing
        // about this one.
        bool chaveJaGravada;
        QStringList cuponsEsperados; // of the sale being emitted
        // Whether the error box is expected. It is the opposite of a coupon being recorded: a
        // coupon found through the module's memory is kept without it.
        bool mensagem;
    };
    const QString k = chave(555);
    // Key 555 unknown to the database is taken as this sale's coupon and stored with event 7. The
    // same key already stored, or no key at all, records nothing. The 06000 inside the words of an
    // EXCEPTION does not confirm, and 06000 with an invalid key records nothing even though the
    // module holds a new one.
    const Caso casos[] = {
            {"sem 06000 e chave nova na memória: evento 7",
             "06099,Erro na emissão",
             k,
             false,
             {QStringLiteral("555|%1|7|0").arg(k)},
             false},
            {"sem 06000 e chave de outra venda: nada", "06099,Erro na emissão", k, true, {}, true},
            {"sem 06000 e memória vazia: nada",
             "EXCEPTION,falhou 06000",
             QString(),
             false,
             {},
             true},
            {"06000 com chave inválida: nada", "06000,CHAVEINVALIDA,Emitido", k, false, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share key 555, so a row left from one would change what the next finds already
        // stored.
        exec(QStringLiteral("DELETE FROM fisEventoCupomFiscal"));
        exec(QStringLiteral("DELETE FROM fisCupomFiscal"));
        dialogs->messages.clear();
        dialogs->allowUnscriptedMessages = true;
        // Stored under a sale of its own, before the sale under test is created.
        if (c.chaveJaGravada) cupomEmitido(venda(cliente), 555);
        const int v = vendaCompleta(cliente);
        statusOk(c.ultimaChave);
        agente.route("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
                     FakeResponse::text(c.resposta));
        cliente_cfe(2)->EmitirCFe(v);
        EXPECT_FALSE(Local->flEmitiu);
        EXPECT_EQ(cupons(v), c.cuponsEsperados);
        EXPECT_EQ(dialogs->shown(QStringLiteral("Erro Emissão de Cupom!")), c.mensagem);
        if (!c.cuponsEsperados.isEmpty()) {
            const int id =
                    scalar(QStringLiteral(
                                   "SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v"),
                           {{QStringLiteral("v"), v}})
                            .toInt();
            EXPECT_EQ(eventosCupom(id),
                      QStringList{QStringLiteral("7|Cupom fiscal emitido com erro|%1")
                                          .arg(Local->idUsuario)});
            // A coupon of status 7 is in the table, but it does not count as a valid coupon of the
            // sale.
            EXPECT_EQ(cliente_cfe()->CupomVenda(v), 0);
        }
    }
}

TEST_F(CFe, EstadoDoModuloFiscal) {
    struct Caso {
        const char* nome;
        // Without a value the agent answers with an HTTP error instead of a status text.
        std::optional<QByteArray> resposta;
        // Null means that the status must be accepted.
        const char* erro;
    };
    const Caso casos[] = {
            {"on line", status(true, true), nullptr},
            {"sem resposta do módulo", status(false, true), "Sem comunicação com o Módulo fiscal"},
            {"sem internet", status(true, false), "Módulo fiscal sem conexão com a internet"},
            {"texto com CONECTADO fora de campo", QByteArray("RESPOSTA COM SUCESSO - DESCONECTADO"),
             "Módulo fiscal sem conexão com a internet"},
            {"agente responde erro http", std::nullopt, "Erro ao verificar status do MFe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The 503 below carries the text of a good status in its body, so the case fails if the
        // body is read without looking at the HTTP result first.
        if (c.resposta)
            rota("GET", QStringLiteral("sat/status"), *c.resposta);
        else
            agente.route("GET", QStringLiteral("/ManagerAPIWeb/sat/status"),
                         FakeResponse::withStatus(503, "RESPOSTA COM SUCESSO|CONECTADO|"));
        auto cf = cliente_cfe();
        if (!c.erro) {
            EXPECT_TRUE(cf->StatusMFe());
            continue;
        }
        try {
            cf->StatusMFe();
            FAIL() << "status accepted";
        } catch (const ivelo::Exception& e) {
            // Only the first line is compared, because a failed call adds further lines with the
            // details.
            EXPECT_EQ(e.Message().section(QLatin1Char('\r'), 0, 0), QString::fromUtf8(c.erro));
            // A failed call names the agent it asked.
            if (!c.resposta) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("503")))
                        << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(agente.baseUrl())) << e.Message().toStdString();
            }
        }
    }
}

TEST_F(CFe, AgenteDesligado) {
    const int v = vendaCompleta(cliente);
    // The coupon gives the operations below a key to work with, so they get as far as calling the
    // agent.
    const int id = cupomEmitido(v, 12);
    // The server is opened only to be given a free port and is gone when the lambda ends, so
    // nothing listens there. The property has to be set before the client is made, since the
    // address comes from it.
    exec(QStringLiteral("UPDATE tbgPropriedades SET nnPortaNS = :p"), {{QStringLiteral("p"), [] {
                                                                            fakes::FakeHttpServer s;
                                                                            return s.port();
                                                                        }()}});
    auto cf = cliente_cfe(2);
    try {
        cf->StatusMFe();
        FAIL();
    } catch (const ivelo::Exception& e) {
        const QStringList linhas = e.Message().split(QLatin1Char('\r'));
        // The parts of the message are joined by carriage returns. The ASSERT protects the indexes
        // used below.
        ASSERT_EQ(linhas.size(), 5) << e.Message().toStdString();
        EXPECT_EQ(linhas.at(0), QStringLiteral("Erro ao verificar status do MFe"));
        EXPECT_TRUE(linhas.at(1).startsWith(QStringLiteral("O agente fiscal em %1 não respondeu")
                                                    .arg(servicos().enderecos().agente)))
                << linhas.at(1).toStdString();
        EXPECT_EQ(linhas.at(2), manager::MsgNeverStop + u'.');
        // Then what it means for the shop, in plain words.
        EXPECT_EQ(linhas.at(4), manager::ExplicacaoAgente);
    }
    // Cancelling, printing, sending and consulting report a stopped agent with one fixed message,
    // without the details that the status gives.
    for (const auto& operacao : std::vector<std::function<void()>>{
                 [&] { cf->CancelarCupomFiscal(v, id, QStringLiteral("motivo")); },
                 [&] { cf->ImprimirCFe(v); },
                 [&] { cf->EnviarCFeEmail(v, QStringLiteral("a@b.com")); },
                 [&] { cf->ConsultaNumeroCFeOffline(chave(12)); }}) {
        try {
            operacao();
            FAIL() << "no failure with the agent off";
        } catch (const ivelo::Exception& e) {
            EXPECT_EQ(e.Message(), manager::MsgAgenteParado);
        }
    }
    // The cancellation that failed left the coupon at status 1 and not cancelled.
    EXPECT_EQ(cupons(v), QStringList{QStringLiteral("12|%1|1|0").arg(chave(12))});
}

// An agent that takes the request and never answers: the status gives up
// after the probe's seconds and says which agent did not answer.
TEST_F(CFe, AgenteMudoEsgotaASondaENomeiaOAgente) {
    FakeResponse mudo = FakeResponse::text(status(true, true));
    // Two minutes against a limit of one second: only the limit can end the call.
    mudo.delayMs = 120000;
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/sat/status"), mudo);
    manager::TCFe cf(DM->ADOConnection1, servicos(10000, 1));
    try {
        cf.StatusMFe();
        FAIL() << "a silent agent was taken as on line";
    } catch (const manager::ConsultaCancelada&) {
        // Handlers are tried in order, so this one stands before the general exception; a wait
        // that ran out must not be reported as one the user gave up.
        FAIL() << "nobody cancelled";
    } catch (const ivelo::Exception& e) {
        EXPECT_TRUE(
                e.Message().startsWith(QStringLiteral("Erro ao verificar status do MFe\rO agente "
                                                      "fiscal em %1 não respondeu (limite de 1 s)")
                                               .arg(agente.baseUrl())))
                << e.Message().toStdString();
    }
}

// Before a coupon the agent is probed: a silent one is told in the shop's
// words first, and the wait for it shows and may be stopped, nothing having
// been sent.
TEST_F(CFe, UmAgenteMudoEExplicadoESuaEsperaPodeSerInterrompida) {
    FakeResponse mudo = FakeResponse::text(status(true, true));
    mudo.delayMs = 120000;
    agente.route("GET", QStringLiteral("/ManagerAPIWeb/sat/status"), mudo);
    const manager::Servicos s = servicos(10000, 1);
    try {
        s.SondaAgente();
        FAIL() << "a silent agent was taken as on line";
    } catch (const std::exception& e) {
        // The text for the user starts with the plain explanation and keeps the technical reason,
        // with its limit, after it.
        const QString texto = s.FalhaAgenteExplicada(e);
        EXPECT_TRUE(texto.startsWith(manager::ExplicacaoAgente)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("não respondeu (limite de 1 s)")))
                << texto.toStdString();
    }

    // Stands for the user pressing "Cancelar" on the wait window.
    struct Indicador : net::IndicadorEspera {
        QString oQue;
        // Cancels from within the call that shows the window, the earliest moment at which a user
        // could do it.
        void mostra(const QString& o, const std::function<void()>& cancela) override {
            oQue = o;
            cancela();
        }
        void atualiza(bool) override {}
        void esconde() override {}
    } indicador;
    // The indicator is installed by address and lives on this function's stack, so it has to be
    // taken out again before the function ends.
    net::instalaIndicadorEspera(&indicador);
    // No delay before the wait is shown; otherwise the test would have to sit through it before it
    // could cancel.
    net::setAtrasoIndicadorMs(0);
    // With 60 s the limit is far away, so the exception below comes from the cancellation.
    const manager::Servicos paciente = servicos(10000, 60);
    try {
        paciente.SondaAgente();
        FAIL() << "not stopped";
    } catch (const manager::ErroConexao& e) {
        // Both endings are failures of the connection; cancelada() is what tells a stopped wait
        // from one that ran out.
        EXPECT_TRUE(e.cancelada());
        // After a cancellation the text leaves out the explanation about the agent and says only
        // that nothing was sent.
        EXPECT_EQ(paciente.FalhaAgenteExplicada(e),
                  QStringLiteral("Consulta ao agente fiscal em %1 cancelada; nada foi enviado.")
                          .arg(paciente.enderecos().agente));
    }
    net::instalaIndicadorEspera(nullptr);
    net::setAtrasoIndicadorMs(1000);
    EXPECT_TRUE(indicador.oQue.contains(QStringLiteral("emissor de cupons fiscais")))
            << indicador.oQue.toStdString();
}

TEST_F(CFe, CancelamentoDoCupomPedido) {
    const int v = vendaCompleta(cliente);
    // Two coupons on one sale, so a cancellation that went by the sale alone could hit the wrong
    // one.
    const int antigo = cupomEmitido(v, 100);
    const int novo = cupomEmitido(v, 101);
    rota("POST", QStringLiteral("nfce/cancela"), "07000,Cupom cancelado");
    // Longer than what the event keeps, to reach the cut.
    const QString motivo = QStringLiteral("M").repeated(400);
    // The older coupon, though the newer has the last emission event.
    EXPECT_TRUE(cliente_cfe()->CancelarCupomFiscal(v, antigo, motivo));
    // Only the key goes to the agent; the reason stays in the shop's own event.
    EXPECT_EQ(agente.lastRequest().formFields(),
              (QList<QPair<QString, QString>>{{QStringLiteral("ChaveNota"), chave(100)}}));
    // The coupon asked for goes to status 2 with the cancelled flag, and the newer one keeps 1 and
    // 0.
    EXPECT_EQ(cupons(v), (QStringList{QStringLiteral("100|%1|2|1").arg(chave(100)),
                                      QStringLiteral("101|%1|1|0").arg(chave(101))}));
    const QStringList ev = eventosCupom(antigo);
    ASSERT_EQ(ev.size(), 2);
    const QString texto = ev.at(1).section(QLatin1Char('|'), 1, 1);
    EXPECT_TRUE(ev.at(1).startsWith(QLatin1String("2|Cupom fiscal cancelado, motivo: MMM")));
    // The fixed words before the reason take 32 characters, so 318 of the 400 letters fit in the
    // 350.
    EXPECT_EQ(texto.size(), 350);
    EXPECT_EQ(eventosCupom(novo).size(), 1);
    // Cancelled once: a second cancellation does not reach the agent.
    const int pedidos = agente.requestCount();
    EXPECT_THROW(cliente_cfe()->CancelarCupomFiscal(v, antigo, motivo), ivelo::Exception);
    // Nor does a coupon of another sale.
    EXPECT_THROW(cliente_cfe()->CancelarCupomFiscal(venda(cliente), novo, motivo),
                 ivelo::Exception);
    EXPECT_EQ(agente.requestCount(), pedidos);
}

TEST_F(CFe, CancelamentoRecusadoPeloAgente) {
    const int v = vendaCompleta(cliente);
    const int id = cupomEmitido(v, 100);
    // A different code, 07000 in the middle of an error text, and an empty body: only a reply that
    // really gives 07000 as its code may cancel.
    for (const QByteArray& resposta :
         {QByteArray("07001,Prazo excedido"), QByteArray("EXCEPTION: 07000 não aplicável"),
          QByteArray("")}) {
        rota("POST", QStringLiteral("nfce/cancela"), resposta);
        try {
            cliente_cfe()->CancelarCupomFiscal(v, id, QStringLiteral("motivo"));
            FAIL() << resposta.toStdString();
        } catch (const ivelo::Exception& e) {
            EXPECT_EQ(
                    e.Message(),
                    QStringLiteral("Periodo entre emissão e cancelamento é maior que 30 minutos"));
        }
    }
    EXPECT_EQ(cupons(v), QStringList{QStringLiteral("100|%1|1|0").arg(chave(100))});
    // Still just the emission event; a refusal leaves no trace among the coupon's events.
    EXPECT_EQ(eventosCupom(id).size(), 1);
}

TEST_F(CFe, NenhumaChamadaComTransacaoAberta) {
    statusOk();
    // A call to the agent can last for seconds, so it is refused while a transaction is open on
    // the connection the client uses.
    db::TransactionGuard tx(conn());
    // A std::logic_error and not the ivelo::Exception of the agent's failures: it reports a
    // mistake of the calling code, thrown before any request is made.
    EXPECT_THROW(cliente_cfe()->StatusMFe(), std::logic_error);
    EXPECT_EQ(agente.requestCount(), 0);
}

TEST_F(CFe, ConsultasDosCuponsDaVenda) {
    const int v = venda(cliente);
    // A sale without coupons gives 0 and empty keys, not an exception.
    EXPECT_EQ(cliente_cfe()->CupomVenda(v), 0);
    EXPECT_EQ(cliente_cfe()->UltimoCupomVenda(v), QString());
    EXPECT_EQ(cliente_cfe()->BuscaCupom(v), QString());
    const int id = cupomEmitido(v, 7);
    // Cancelled directly in the table, with both the flag and the status as a real cancellation
    // leaves them.
    exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 1, idStatusCupomFiscal = 2 WHERE "
                        "idCupomFiscal = :c"),
         {{QStringLiteral("c"), id}});
    // CupomVenda passes over the cancelled coupon, while the two key queries below still find it;
    // they do not answer whether the sale has a valid coupon.
    EXPECT_EQ(cliente_cfe()->CupomVenda(v), 0);
    EXPECT_EQ(cliente_cfe()->UltimoCupomVenda(v), chave(7));
    EXPECT_EQ(cliente_cfe()->BuscaCupom(v), chave(7));
}

TEST_F(CFe, ImpressaoEmailEConsultaOffline) {
    const int v = venda(cliente);
    cupomEmitido(v, 8);
    rota("GET", QStringLiteral("nfce/imprime"), "OK");
    EXPECT_TRUE(cliente_cfe()->ImprimirCFe(v));
    auto r = agente.lastRequest();
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("ChaveNota")), chave(8));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("ModoImpressao")),
              QStringLiteral("Impressora"));
    // "OK" somewhere within an error text must not pass for success.
    rota("GET", QStringLiteral("nfce/imprime"), "Erro: impressora OK?");
    EXPECT_FALSE(cliente_cfe()->ImprimirCFe(v));

    rota("POST", QStringLiteral("nfce/email"), "OK");
    // The plus sign stands for a blank in form data unless it is encoded, so this address shows
    // that the encoding is right.
    EXPECT_TRUE(cliente_cfe()->EnviarCFeEmail(v, QStringLiteral("maria+cupom@exemplo.com.br")));
    const auto campos = agente.lastRequest().formFields();
    // Stops the test before the indexes below could go past the end of the list.
    ASSERT_EQ(campos.size(), 5);
    EXPECT_EQ(campos.at(1).second, QStringLiteral("maria+cupom@exemplo.com.br"));
    EXPECT_EQ(campos.at(2).second, QStringLiteral("CUPOM FISCAL ÓTICAS ZORVI"));
    EXPECT_EQ(campos.at(4), qMakePair(QStringLiteral("Documento"), QStringLiteral("cfesat")));
    rota("POST", QStringLiteral("nfce/email"), "Documento não encontrado");
    try {
        cliente_cfe()->EnviarCFeEmail(v, QStringLiteral("a@b.com"));
        FAIL();
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cupom ainda indisponível, tente novamente."));
    }

    // The number is the seventh of the fields parted by commas; here that is 000008.
    rota("GET", QStringLiteral("nfce/consultaoffline"), "a,b,c,d,e,f,000008,h");
    // The blanks around the key are removed before it goes into the filter, as the query checked
    // below shows.
    EXPECT_EQ(cliente_cfe()->ConsultaNumeroCFeOffline(QStringLiteral(" ") + chave(8) +
                                                      QStringLiteral(" ")),
              QStringLiteral("000008"));
    EXPECT_EQ(
            agente.lastRequest().query.queryItemValue(QStringLiteral("filtro"), QUrl::FullyDecoded),
            QStringLiteral("ChaveNota=") + chave(8));
}

TEST_F(CFe, DanfeNaNuvem) {
    const int v = venda(cliente);
    cupomEmitido(v, 9);
    // The DANFE comes from the cloud server, not from the agent of the shop, so it has a fake
    // server of its own.
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/cfesat/imprime"),
                 FakeResponse::text("https://manager/danfe/9.pdf"));
    EXPECT_EQ(cliente_cfe()->BaixaDanfe(v), QStringLiteral("https://manager/danfe/9.pdf"));
    const auto r = nuvem->lastRequest();
    // Basic authentication over the UTF-8 bytes of user and password.
    EXPECT_EQ(r.header("Authorization"),
              "Basic " + (QStringLiteral("admin:") + SenhaLoja).toUtf8().toBase64());
    // The group name has a blank, so it is compared fully decoded.
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("Grupo"), QUrl::FullyDecoded),
              QStringLiteral("GRUPO ZORVI"));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("CNPJ")), QStringLiteral("61099008000141"));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("ChaveNota")), chave(9));

    // A sale without coupon asks with an empty key and gets the message.
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/cfesat/imprime"),
                 FakeResponse::text("EXCEPTION,nota não encontrada http"));
    // The reply contains "http" without being an address: it must be turned into the message, not
    // handed back as a link.
    EXPECT_EQ(cliente_cfe()->BaixaDanfe(venda(cliente)),
              QStringLiteral("Não foi possível gerar o danfe, tente novamente"));
    EXPECT_EQ(nuvem->lastRequest().query.queryItemValue(QStringLiteral("ChaveNota")), QString());
}

} // namespace
