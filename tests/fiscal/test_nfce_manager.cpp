// The NFC-e of a sale through the fake manager cloud: the tx2 document, its
// checked tax codes, and what each reply of the cloud leaves in the row.
#include "Golden.h"
#include "NFCeManagerTest.h"
#include "fakes/FakeManager.h"

#include <QRegularExpression>

using manager::TNFCe;

namespace {

// The document with its emission stamp replaced: the offset is the
// workstation's, checked on its own.
QString semDataEmissao(QString texto) {
    static const QRegularExpression dhEmi(QStringLiteral("dhEmi_B09=[^\r]*"));
    return texto.replace(dhEmi, QStringLiteral("dhEmi_B09=<emissao>"));
}

} // namespace

TEST_F(NFCeManagerTest, GoldenDocumentOfASaleToAPerson) {
    const int n = geraNFCe();
    auto nf = cliente_nfce(n);
    const QString texto = nf->MontaDocumento();
    static const QRegularExpression dhEmi(
            QStringLiteral("\r\ndhEmi_B09=2026-03-10T10:00:00[+-][0-9]{2}:00\r\n"));
    EXPECT_TRUE(dhEmi.match(texto).hasMatch()) << texto.toStdString();
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("nfce_manager.tx2"),
                  semDataEmissao(texto).toUtf8());
    EXPECT_EQ(nf->vlTotalNacional.toPlainString(2), QStringLiteral("30.00"));
}

TEST_F(NFCeManagerTest, HeaderLinesFollowTheCustomer) {
    struct Caso {
        const char* nome;
        QVariant email;
        QString cep;
        QStringList presentes;
        QStringList ausentes;
    };
    const Caso casos[] = {
            {"pessoa com e-mail e CEP",
             QStringLiteral("maria@example.com"),
             QStringLiteral("13010000"),
             {QStringLiteral("CPF_E03=12345678909"), QStringLiteral("CEP_E13=13010000"),
              QStringLiteral("email_E19=maria@example.com")},
             {QStringLiteral("CNPJ_E02=")}},
            {"sem e-mail",
             QVariant(),
             QStringLiteral("13010000"),
             {QStringLiteral("CEP_E13=13010000")},
             {QStringLiteral("email_E19=")}},
            {"CEP inválido",
             QStringLiteral("maria@example.com"),
             QStringLiteral("00000123"),
             {QStringLiteral("email_E19=maria@example.com")},
             {QStringLiteral("CEP_E13=")}},
    };
    const int n = geraNFCe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE tbgPessoa SET dsEmail = :e WHERE idPessoa = :p"),
             {{QStringLiteral("e"), c.email}, {QStringLiteral("p"), cliente}});
        exec(QStringLiteral("UPDATE tbgLogradouro SET cdCEP = :c WHERE idLogradouro = :r"),
             {{QStringLiteral("c"), c.cep}, {QStringLiteral("r"), rua}});
        const QStringList linhas = cliente_nfce(n)->MontaDocumento().split(QStringLiteral("\r\n"));
        for (const QString& l : c.presentes) EXPECT_TRUE(linhas.contains(l)) << l.toStdString();
        for (const QString& l : c.ausentes)
            EXPECT_FALSE(std::any_of(linhas.cbegin(), linhas.cend(), [&](const QString& x) {
                return x.startsWith(l);
            })) << l.toStdString();
    }
}

TEST_F(NFCeManagerTest, ACompanyCustomerIsNamedByCnpjAndCompanyName) {
    const int empresa =
            pessoaJuridica(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE COMÉRCIO LTDA"),
                           QStringLiteral("11444777000161"));
    exec(QStringLiteral(
                 "UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '9' WHERE idPessoa = :p"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("p"), empresa}});
    exec(QStringLiteral("UPDATE tbgVenda SET idPessoa = :p, flPessoaFisica = 0 WHERE idVenda = :v"),
         {{QStringLiteral("p"), empresa}, {QStringLiteral("v"), idVenda}});
    const QStringList linhas =
            cliente_nfce(geraNFCe())->MontaDocumento().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("CNPJ_E02=11444777000161")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("xNome_E04=CLIENTE COMÉRCIO LTDA")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("CPF_E03=12345678909")));
    // The company's CSOSN of the CFOP (103) is the one written.
    EXPECT_TRUE(linhas.contains(QStringLiteral("CSOSN_N12a=103")));
}

TEST_F(NFCeManagerTest, OnlyTheAcceptedTaxCodesLetTheDocumentBeBuilt) {
    struct Caso {
        const char* nome;
        int csosn, pis, cofins; // fisCSOSN / fisCSTPIS / fisCSTCOFINS keys
        QString erro;           // empty: built
    };
    // CSOSN keys: 1 = 101, 2 = 102, 7 = 300, 8 = 400, 10 = 900. CST keys: 10 = 49, 23 = 65, 32 = 98, 33 = 99, 1 = 01.
    const Caso casos[] = {
            {"102, 49, 49", 2, 10, 10, {}},
            {"300, 98, 98", 7, 32, 32, {}},
            {"400, 99, 99", 8, 33, 33, {}},
            {"PIS 65 aceito", 2, 23, 10, {}},
            {"CSOSN 101", 1, 10, 10, QStringLiteral("Erro: CST do ICMS não configurado")},
            {"CSOSN 900", 10, 10, 10, QStringLiteral("Erro: CST do ICMS não configurado")},
            {"sem CSOSN", 0, 10, 10, QStringLiteral("Erro: CST do ICMS não configurado")},
            {"PIS 01", 2, 1, 10, QStringLiteral("Erro: CST do PIS não configurado")},
            {"COFINS 65 recusado", 2, 10, 23,
             QStringLiteral("Erro: CST do COFINS não configurado")},
    };
    const int n = geraNFCe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = :s, idCSTPIS = :p, idCSTCOFINS = :c "
                            "WHERE idCFOP = :id"),
             {{QStringLiteral("s"), c.csosn > 0 ? QVariant(c.csosn) : QVariant()},
              {QStringLiteral("p"), c.pis},
              {QStringLiteral("c"), c.cofins},
              {QStringLiteral("id"), fiscal::CFOPNFCe}});
        auto nf = cliente_nfce(n);
        try {
            nf->MontaDocumento();
            EXPECT_TRUE(c.erro.isEmpty());
        } catch (const std::exception& e) {
            EXPECT_EQ(ivelo::exceptionMessage(e), c.erro);
        }
    }
}

TEST_F(NFCeManagerTest, DocumentsThatCannotBeBuiltSayWhy) {
    struct Caso {
        const char* nome;
        const char* sql;
        QString erro;
    };
    // Each case removes one more thing, in the reverse order of the reading.
    const Caso casos[] = {
            {"sem software house", "UPDATE tbgPropriedades SET idSoftwareHouse = NULL WHERE :v > 0",
             QStringLiteral("Erro ao montar responsável técnico")},
            {"sem pagamentos", "DELETE FROM tbgVendaFormaPagamento WHERE idVenda = :v",
             QStringLiteral("Erro ao listar formas de pagamento")},
            {"sem itens", "DELETE FROM tbgVendaProduto WHERE idVenda = :v",
             QStringLiteral("Erro ao listar produtos")},
            {"venda sem cliente", "UPDATE tbgVenda SET idPessoa = NULL WHERE idVenda = :v",
             QStringLiteral("Erro ao montar o cabeçalho")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idVenda = :v"),
             {{QStringLiteral("v"), idVenda}});
        const int n = geraNFCe();
        exec(QString::fromLatin1(c.sql), {{QStringLiteral("v"), idVenda}});
        auto nf = cliente_nfce(n);
        try {
            nf->EnviarNFCe();
            ADD_FAILURE() << "sent";
        } catch (const std::exception& e) {
            EXPECT_EQ(ivelo::exceptionMessage(e), c.erro);
        }
        EXPECT_TRUE(pedidos(QStringLiteral("nfce/envia")).isEmpty());
    }
}

TEST_F(NFCeManagerTest, TheEnvironmentIsHomologationUnlessProductionIsSet) {
    const int n = geraNFCe();
    EXPECT_TRUE(cliente_nfce(n)->MontaDocumento().contains(QStringLiteral("\r\ntpAmb_B24=2\r\n")));
    qputenv("IVELO_FISCALMANAGERNFCEENVIRONMENT", "1");
    EXPECT_TRUE(cliente_nfce(n)->MontaDocumento().contains(QStringLiteral("\r\ntpAmb_B24=1\r\n")));
    qputenv("IVELO_FISCALMANAGERNFCEENVIRONMENT", "producao?");
    EXPECT_TRUE(cliente_nfce(n)->MontaDocumento().contains(QStringLiteral("\r\ntpAmb_B24=2\r\n")));
}

TEST_F(NFCeManagerTest, OnLineEstimatesOnlyWhereTheCompanyHasAToken) {
    exec(QStringLiteral("UPDATE tbgParametro SET vlBoolean = 1 WHERE idParametro = 51"));
    const int n = geraNFCe();
    auto nf = cliente_nfce(n);
    QStringList pedidosIBPT;
    nf->ConsultaIBPT = [&](const ibpt::ProdutoIBPT& p) {
        pedidosIBPT << p.ncm + QLatin1Char('|') + p.valor.toPlainString(2) + QLatin1Char('|') +
                               p.token;
        ibpt::TImpIBPT r;
        r.vlNacional = Currency::fromInt(1);
        r.vlEstadual = Currency::fromInt(2);
        r.Fonte = QStringLiteral("IBPT on-line");
        return r;
    };
    QString texto = nf->MontaDocumento();
    EXPECT_EQ(pedidosIBPT, (QStringList{QStringLiteral("90031100|300.00|token-ibpt"),
                                        QStringLiteral("90015000|480.90|token-ibpt")}));
    EXPECT_TRUE(texto.contains(QStringLiteral("vTotTrib_W16a=6.00\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Fonte: IBPT on-line;")));

    // Without a token every item is still there, estimated from the table.
    exec(QStringLiteral("UPDATE tbgParametrosEmpresa SET TokenIBPT = NULL"));
    pedidosIBPT.clear();
    texto = cliente_nfce(n)->MontaDocumento();
    EXPECT_TRUE(pedidosIBPT.isEmpty());
    EXPECT_EQ(texto.count(QStringLiteral("INCLUIRITEM\r\n")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("vTotTrib_W16a=46.50\r\n")));
}

TEST_F(NFCeManagerTest, ASendIsConsultedAndEveryAnswerStored) {
    const int n = geraNFCe();
    rotaNuvem("POST", QStringLiteral("nfce/envia"), ("6101," + Chave + ",Recebido").toUtf8());
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("AUTORIZADA"),
                       QStringLiteral("Autorizado o uso da NF-e")));
    auto nf = cliente_nfce(n);
    EXPECT_TRUE(nf->EnviarNFCe());

    const auto envio = pedidos(QStringLiteral("nfce/envia"));
    ASSERT_EQ(envio.size(), 1);
    EXPECT_EQ(envio.at(0).header("Authorization"),
              "Basic " + ("admin:" + SenhaLoja.toUtf8()).toBase64());
    EXPECT_EQ(campoForm(envio.at(0), QStringLiteral("Grupo")), QStringLiteral("GRUPO ZORVI"));
    EXPECT_EQ(campoForm(envio.at(0), QStringLiteral("CNPJ")), QStringLiteral("61099008000141"));
    EXPECT_EQ(campoForm(envio.at(0), QStringLiteral("Arquivo")), nf->MontaDocumento());

    const auto consultas = pedidos(QStringLiteral("nfce/consulta"));
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(consultas.at(0).query.queryItemValue(QStringLiteral("filtro"), QUrl::FullyDecoded),
              QStringLiteral("chave=") + Chave);
    EXPECT_EQ(consultas.at(0).query.queryItemValue(QStringLiteral("Limite")),
              QStringLiteral("100"));

    EXPECT_EQ(campo(n, QStringLiteral("chNFC")).toString(), Chave);
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
    EXPECT_EQ(campo(n, QStringLiteral("cdNFC")).toString(), QStringLiteral("1"));
    EXPECT_EQ(campo(n, QStringLiteral("dsMotivoStatus")).toString(),
              QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(campo(n, QStringLiteral("dtAutorizacao")).toDateTime(),
              QDateTime(QDate(2026, 3, 10), QTime(10, 0, 5)));
    EXPECT_TRUE(campo(n, QStringLiteral("dtCancelamento")).isNull());
    EXPECT_TRUE(dialogs->shown(QStringLiteral("AUTORIZADA\rAutorizado o uso da NF-e")));
}

TEST_F(NFCeManagerTest, AnAlreadyExistingNfceIsConsultedByTheKeyBetweenQuotes) {
    const int n = geraNFCe();
    rotaNuvem("POST", QStringLiteral("nfce/envia"),
              ("EXCEPTION,EspdManNFCeNotaJaExisteException,A nota com chave \"" + Chave +
               "\" já existe no servidor")
                      .toUtf8());
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("AUTORIZADA"), QStringLiteral("Autorizado")));
    EXPECT_TRUE(cliente_nfce(n)->EnviarNFCe());
    EXPECT_EQ(pedidos(QStringLiteral("nfce/consulta"))
                      .at(0)
                      .query.queryItemValue(QStringLiteral("filtro"), QUrl::FullyDecoded),
              QStringLiteral("chave=") + Chave);
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
}

TEST_F(NFCeManagerTest, RefusalsAndLostAnswersLeaveTheRowAsTheManagerHoldsIt) {
    dialogs->allowUnscriptedMessages = true;
    const int n = geraNFCe();
    // A refusal: its third field is the error, nothing is consulted or stored.
    nuvem->enqueue(
            "POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"),
            fakes::FakeResponse::text(
                    "EXCEPTION,EspdManNFCeValidacaoException,Rejeição: CEP do emitente inválido"));
    try {
        cliente_nfce(n)->EnviarNFCe();
        ADD_FAILURE() << "sent";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Rejeição: CEP do emitente inválido"));
    }
    EXPECT_TRUE(pedidos(QStringLiteral("nfce/consulta")).isEmpty());
    EXPECT_TRUE(campo(n, QStringLiteral("chNFC")).isNull());

    // Sent, but the consultation fails: the key stays with the row.
    rotaNuvem("POST", QStringLiteral("nfce/envia"), ("6101," + Chave + ",Recebido").toUtf8());
    nuvem->enqueue("GET", QStringLiteral("/ManagerAPIWeb/nfce/consulta"),
                   fakes::FakeResponse::text("erro", 500));
    EXPECT_THROW(cliente_nfce(n)->EnviarNFCe(), std::exception);
    EXPECT_EQ(campo(n, QStringLiteral("chNFC")).toString(), Chave);
    EXPECT_TRUE(campo(n, QStringLiteral("idSituacao")).isNull());

    // Later the manager answers: still processing, then authorised.
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("EMPROCESSAMENTO"),
                       QStringLiteral("Lote em processamento")));
    EXPECT_EQ(cliente_nfce(n)->ConsultarNota(Chave), QStringLiteral("Lote em processamento"));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 3);
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("AUTORIZADA"), QStringLiteral("Autorizado")));
    cliente_nfce(n)->ConsultarNota(Chave);
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
    EXPECT_EQ(campo(n, QStringLiteral("cdNFC")).toString(), QStringLiteral("1"));

    // A reply without a key is not taken for a send.
    const int outra = [&] {
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idNFC = :n"),
             {{QStringLiteral("n"), n}});
        return geraNFCe();
    }();
    rotaNuvem("POST", QStringLiteral("nfce/envia"), "OK");
    const int consultasAntes = pedidos(QStringLiteral("nfce/consulta")).size();
    EXPECT_THROW(cliente_nfce(outra)->EnviarNFCe(), std::exception);
    EXPECT_EQ(pedidos(QStringLiteral("nfce/consulta")).size(), consultasAntes);
}

TEST_F(NFCeManagerTest, EachWayTheCloudFailsGivesItsMessageAndLeavesTheRowAsItWas) {
    using Falha = fakes::FakeManager::Falha;
    const struct {
        const char* nome;
        Falha falha;
        const char* mensagem; // part of what the user reads
    } casos[] = {
            {"EXCEPTION with 200", Falha::Excecao, "Rejeição: CEP do emitente inválido"},
            {"EXCEPTION with 500", Falha::ExcecaoHttp500, "Rejeição: CEP do emitente inválido"},
            {"502 of a proxy", Falha::Http502, "502"},
            {"no answer in time", Falha::TempoEsgotado, ""},
            {"body cut off", Falha::CorpoCortado, ""},
    };
    const int n = geraNFCe();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nuvem->enqueue("POST", fakes::FakeManager::caminho(QStringLiteral("nfce/envia")),
                       fakes::FakeManager::resposta(
                               c.falha, QStringLiteral("Rejeição: CEP do emitente inválido")));
        try {
            cliente_nfce(n, 1000)->EnviarNFCe();
            ADD_FAILURE() << "sent";
        } catch (const std::exception& e) {
            const QString m = ivelo::exceptionMessage(e);
            EXPECT_FALSE(m.trimmed().isEmpty());
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.mensagem))) << m.toStdString();
            if (c.falha == Falha::Excecao || c.falha == Falha::ExcecaoHttp500) {
                EXPECT_EQ(m, QStringLiteral("Rejeição: CEP do emitente inválido"));
            }
        }
        EXPECT_TRUE(pedidos(QStringLiteral("nfce/consulta")).isEmpty());
        EXPECT_TRUE(campo(n, QStringLiteral("chNFC")).isNull());
        EXPECT_TRUE(campo(n, QStringLiteral("idSituacao")).isNull());
    }
}

TEST_F(NFCeManagerTest, AShortConsultationLineLeavesTheNumberAndDatesAlone) {
    const int n = geraNFCe();
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              ("77," + Chave + ",AUTORIZADA,Autorizado o uso").toUtf8());
    EXPECT_EQ(cliente_nfce(n)->ConsultarNota(Chave), QStringLiteral("Autorizado o uso"));
    EXPECT_EQ(campo(n, QStringLiteral("cdNFC")).toString(), QStringLiteral("1"));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 1);
    EXPECT_TRUE(campo(n, QStringLiteral("dtAutorizacao")).isNull());
}

TEST_F(NFCeManagerTest, ConsultingAnUnknownKeySaysSo) {
    const int n = geraNFCe();
    rotaNuvem("GET", QStringLiteral("nfce/consulta"), "Nenhum registro encontrado");
    try {
        cliente_nfce(n)->ConsultarNota(Chave);
        ADD_FAILURE() << "consulted";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Nenhum registro encontrado."));
    }
    EXPECT_TRUE(campo(n, QStringLiteral("idSituacao")).isNull());
}

TEST_F(NFCeManagerTest, CancelPrintAndVoidSendTheirFields) {
    const int n = geraNFCe();
    auto nf = cliente_nfce(n);
    rotaNuvem("POST", QStringLiteral("nfce/cancela"),
              "135,Evento registrado e vinculado a NF-e,OK");
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("CANCELADA"),
                       QStringLiteral("Cancelamento homologado"), QStringLiteral("1"),
                       QStringLiteral("11/03/2026 09:30:00")));
    EXPECT_TRUE(nf->CancelarNota(Chave, QStringLiteral("Cliente desistiu da compra")));
    const auto cancela = pedidos(QStringLiteral("nfce/cancela"));
    ASSERT_EQ(cancela.size(), 1);
    EXPECT_EQ(campoForm(cancela.at(0), QStringLiteral("ChaveNota")), Chave);
    EXPECT_EQ(campoForm(cancela.at(0), QStringLiteral("Justificativa")),
              QStringLiteral("Cliente desistiu da compra"));
    EXPECT_EQ(campo(n, QStringLiteral("idSituacao")).toInt(), 2);
    EXPECT_EQ(campo(n, QStringLiteral("dtCancelamento")).toDateTime(),
              QDateTime(QDate(2026, 3, 11), QTime(9, 30)));

    rotaNuvem("POST", QStringLiteral("nfce/cancela"),
              "EXCEPTION,EspdManException,Prazo de cancelamento expirado");
    try {
        nf->CancelarNota(Chave, QStringLiteral("Cliente desistiu da compra"));
        ADD_FAILURE() << "cancelled";
    } catch (const std::exception& e) {
        EXPECT_EQ(ivelo::exceptionMessage(e), QStringLiteral("Prazo de cancelamento expirado"));
    }

    rotaNuvem("GET", QStringLiteral("nfce/imprime"),
              "https://nuvem.example/danfe/" + Chave.toUtf8() + ".pdf");
    EXPECT_EQ(nf->ImprimirNota(Chave),
              QStringLiteral("https://nuvem.example/danfe/") + Chave + QStringLiteral(".pdf"));
    EXPECT_EQ(nuvem->lastRequest().query.queryItemValue(QStringLiteral("URL")),
              QStringLiteral("1"));
    rotaNuvem("GET", QStringLiteral("nfce/imprime"),
              "EXCEPTION,EspdManException,Nota não encontrada");
    EXPECT_EQ(nf->ImprimirNota(Chave), QStringLiteral("Nota não encontrada"));

    rotaNuvem("POST", QStringLiteral("nfce/inutiliza"), "102,OK,Inutilização de número homologado");
    EXPECT_EQ(nf->InutilizarFaixaNumeracao(QStringLiteral("001"), QStringLiteral("12"),
                                           QStringLiteral("12"),
                                           QStringLiteral("Falha na emissão")),
              QStringLiteral("Inutilização de número homologado"));
    const auto inutiliza = pedidos(QStringLiteral("nfce/inutiliza"));
    ASSERT_EQ(inutiliza.size(), 1);
    EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("Ano")), QStringLiteral("26"));
    EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("Serie")), QStringLiteral("1"));
    EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("NFIni")), QStringLiteral("12"));
    EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("NFFin")), QStringLiteral("12"));
}

TEST_F(NFCeManagerTest, TheVoidYearIsTheServersAtThatMomentNotAtLogin) {
    Local->dtServidor = QDateTime(QDate(2026, 12, 31), QTime(23, 50));
    setClock(QDateTime(QDate(2027, 1, 1), QTime(0, 10)));
    rotaNuvem("POST", QStringLiteral("nfce/inutiliza"), "102,OK,homologado");
    cliente_nfce(geraNFCe())
            ->InutilizarFaixaNumeracao(QStringLiteral("1"), QStringLiteral("3"),
                                       QStringLiteral("3"), QStringLiteral("Falha na emissão"));
    EXPECT_EQ(campoForm(pedidos(QStringLiteral("nfce/inutiliza")).at(0), QStringLiteral("Ano")),
              QStringLiteral("27"));
}

TEST_F(NFCeManagerTest, ThePreviewOpensThePdfTheCloudMakes) {
    rotaNuvem("POST", QStringLiteral("nfce/prever"), "https://nuvem.example/previa/1.pdf");
    auto nf = cliente_nfce(geraNFCe());
    nf->PreverDANFE();
    EXPECT_EQ(abertos, QStringList{QStringLiteral("https://nuvem.example/previa/1.pdf")});
    EXPECT_EQ(campoForm(pedidos(QStringLiteral("nfce/prever")).at(0), QStringLiteral("Url")),
              QStringLiteral("1"));
    rotaNuvem("POST", QStringLiteral("nfce/prever"), "EXCEPTION,x,erro");
    dialogs->answer(mrOk, QStringLiteral("Não foi possível converter o tx2!"));
    nf->PreverDANFE();
    EXPECT_EQ(abertos.size(), 1);
}

TEST_F(NFCeManagerTest, ShopsOnTheManagerRouteNumberTheirNfceBySeriesAndEnotasShopsDoNot) {
    const int a = geraNFCe();
    exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idNFC = :n"),
         {{QStringLiteral("n"), a}});
    const int b = geraNFCe();
    EXPECT_EQ(campo(a, QStringLiteral("cdNFC")).toString(), QStringLiteral("1"));
    EXPECT_EQ(campo(b, QStringLiteral("cdNFC")).toString(), QStringLiteral("2"));

    exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idNFC = :n"),
         {{QStringLiteral("n"), b}});
    exec(QStringLiteral("UPDATE tbgLoja SET flENotas = 1 WHERE idLoja = :l"),
         {{QStringLiteral("l"), loja}});
    EXPECT_TRUE(campo(geraNFCe(), QStringLiteral("cdNFC")).isNull());
}

TEST_F(NFCeManagerTest, NumberingStartsAfterTheLastNumberTheShopUsedAndNeverGivesOneTwice) {
    // An NFC-e the shop issued before this route numbered its series.
    exec(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (idVenda, idLoja, cdSerie, cdNFC, "
                        "idSituacao) VALUES (:v, :l, '1', '57', 1)"),
         {{QStringLiteral("v"), idVenda}, {QStringLiteral("l"), loja}});
    const int a = geraNFCe();
    EXPECT_EQ(campo(a, QStringLiteral("cdNFC")).toString(), QStringLiteral("58"));
    exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idNFC = :n"),
         {{QStringLiteral("n"), a}});

    auto ultimo = [&](const QVariant& numero) {
        db::StoredProc sp(&conn(), QStringLiteral("SPUfisNumeracaoNFCe"));
        sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        sp.ParamByName(QStringLiteral("@cdSerie")).Value = QStringLiteral("1");
        sp.ParamByName(QStringLiteral("@nnUltimoNFC")).Value = numero;
        sp.ExecProc();
        return sp.Retorno().toInt();
    };
    // Below a number already given: refused, the numbering goes on.
    EXPECT_EQ(ultimo(40), -1);
    EXPECT_EQ(ultimo(QVariant()), -1);
    const int b = geraNFCe();
    EXPECT_EQ(campo(b, QStringLiteral("cdNFC")).toString(), QStringLiteral("59"));
    exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 5 WHERE idNFC = :n"),
         {{QStringLiteral("n"), b}});
    // The last number the shop used elsewhere: the next one follows it.
    EXPECT_EQ(ultimo(120), 1);
    EXPECT_EQ(campo(geraNFCe(), QStringLiteral("cdNFC")).toString(), QStringLiteral("121"));
}

TEST_F(NFCeManagerTest, ADocumentWithoutTheMunicipalityCodeIsRefusedNamingTheCity) {
    const int n = geraNFCe();
    exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = NULL WHERE nmCidade = 'Campinas'"));
    try {
        cliente_nfce(n)->EnviarNFCe();
        ADD_FAILURE() << "sent";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ivelo::exceptionMessage(e).contains(QStringLiteral("\"Campinas\"")))
                << ivelo::exceptionMessage(e).toStdString();
    }
    EXPECT_EQ(nuvem->requestCount(), 0);
    EXPECT_TRUE(campo(n, QStringLiteral("chNFC")).isNull());
}

TEST(NFCeManagerFormatos, DatesOfTheManagerAndTheEmissionStamp) {
    struct Caso {
        const char* texto;
        QDateTime esperado;
    };
    const Caso casos[] = {
            {"10/03/2026 10:00:05", QDateTime(QDate(2026, 3, 10), QTime(10, 0, 5))},
            {"10/03/2026 10:00", QDateTime(QDate(2026, 3, 10), QTime(10, 0))},
            {"10/03/2026", QDateTime(QDate(2026, 3, 10), QTime(0, 0))},
            {"", QDateTime()},
            {"2026-03-10", QDateTime()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(manager::LeDataHoraManager(QString::fromLatin1(c.texto)), c.esperado) << c.texto;

    const QString s = manager::DataHoraUTC(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-01-02T03:04:05[+-][0-9]{2}:00$"))
                        .match(s)
                        .hasMatch())
            << s.toStdString();
}

TEST_F(NFCeManagerTest, APaymentOfTypeOthersIsDescribedAndOnlyCardsNameTheirBrand) {
    exec(QStringLiteral("DELETE FROM tbgVendaFormaPagamento WHERE idVenda = :v"),
         {{QStringLiteral("v"), idVenda}});
    pagamentoNFCe(idVenda, 3, 16, 2, 385.2, 1, QStringLiteral("CREDIÁRIO DA LOJA"));
    const QString texto = cliente_nfce(geraNFCe())->MontaDocumento();
    EXPECT_TRUE(
            texto.contains(QStringLiteral("INCLUIRPARTE=YA\r\ntPag_YA02=99\r\nxPag_YA02a=CREDIÁRIO "
                                          "DA LOJA\r\nvPag_YA03=770.40\r\nSALVARPARTE=YA\r\n")))
            << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("tBand_YA06")));
}
