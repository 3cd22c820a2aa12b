// Issuing a boleto: the payer checks, the codes stored for both banks, the
// registration queued for the remittance, and the PIX registration through
// the bank's service (fake): registered, refused, unreachable and silent.
#include "BoletoTest.h"
#include "banking/boleto/BoletoPIX.h"
#include "banking/boleto/GeraBoleto.h"
#include "fakes/FakePixBoleto.h"

#include <QMutex>
#include <QtGlobal>

namespace {

// Copy-and-paste codes as a PIX service returns them, CRC16 included (checked
// with an independent validator): one of 177 characters and one of 402.
const QString PixValido =
        QStringLiteral("00020101021226820014br.gov.bcb.pix2560qrpix.banco.example/v2/cobv/"
                       "7d3f1c2a9b8e4f6a8c1d2e3f4a5b6c7d5204000053039865406150.755802BR5913OTICA "
                       "EXEMPLO6008CURITIBA62070503***63047D03");
const QString PixLongo =
        QStringLiteral("00020101021226980014br.gov.bcb.pix2576qrpix.banco.example/v2/cobv/"
                       "9f8e7d6c5b4a39289f8e7d6c5b4a39289f8e7d6c5b4a39285204000053039865406150."
                       "755802BR5918OTICA EXEMPLO LTDA6008CURITIBA62070503***80980020br"
                       ".com.banco."
                       "example0170AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                       "AAAAAA81980020br.com.banco."
                       "example0170BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
                       "BBBBBB6304951A");

class GeraBoleto : public BoletoTest {
protected:
    struct Linha {
        QString dsNossoNumero, cdCodBarras, dsLinhaDigitavel, dsAgenciaCodCedente, nnDocumento,
                cdCarteira, cdCedente;
        QString codQrcode;
        int flPixPendente = 0;
        int flPixVerificar = 0;
    };

    Linha boleto(int idBoleto) {
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral("SELECT * FROM finBoleto WHERE idBoleto = :b"));
        q.ParamByName(QStringLiteral("b")).Value = idBoleto;
        q.Open();
        Linha l;
        if (q.Eof()) return l;
        l.dsNossoNumero = q.FieldByName(QStringLiteral("dsNossoNumero")).AsString();
        l.cdCodBarras = q.FieldByName(QStringLiteral("cdCodBarras")).AsString();
        l.dsLinhaDigitavel = q.FieldByName(QStringLiteral("dsLinhaDigitavel")).AsString();
        l.dsAgenciaCodCedente = q.FieldByName(QStringLiteral("dsAgenciaCodCedente")).AsString();
        l.nnDocumento = q.FieldByName(QStringLiteral("nnDocumento")).AsString();
        l.cdCarteira = q.FieldByName(QStringLiteral("cdCarteira")).AsString();
        l.cdCedente = q.FieldByName(QStringLiteral("cdCedente")).AsString();
        l.codQrcode = q.FieldByName(QStringLiteral("codQrcode")).AsString();
        l.flPixPendente = q.FieldByName(QStringLiteral("flPixPendente")).AsInteger();
        l.flPixVerificar = q.FieldByName(QStringLiteral("flPixVerificar")).AsInteger();
        return l;
    }

    // The next nosso-número the account issues.
    void proximoNossoNumero(int idConta, qint64 n) {
        exec(QStringLiteral("UPDATE finContaBancaria SET nnUltimoNossoNumero = :n WHERE "
                            "idContaBancaria = :c"),
             {{QStringLiteral("n"), n - 1}, {QStringLiteral("c"), idConta}});
    }

    net::Options opcoesTeste(int timeoutMs = 10000) {
        net::Options o;
        o.extraCaFile = fakes::FakePixBoleto::caFile();
        o.connectTimeoutMs = 5000;
        o.timeoutMs = timeoutMs;
        return o;
    }

    bool gera(int idFatura, QString& erro, int timeoutMs = 10000) {
        return uBoleto::GeraBoleto(idFatura, erro, opcoesTeste(timeoutMs));
    }
};

TEST_F(GeraBoleto, PayerDocumentAndPostalCodeAreCheckedBeforeAnythingIsWritten) {
    conta(2, loja);
    struct Caso {
        const char* nome;
        bool fisica;
        const char* documento;
        const char* cep;
        const char* erro; // empty: issued
    };
    const Caso casos[] = {
            {"CPF of eleven equal digits", true, "11111111111", "04101000",
             "O CPF do pagador é inválido ou ausente."},
            {"company without a document", false, "", "04101000",
             "O CNPJ do pagador é inválido ou ausente."},
            {"company with a CPF", false, "52998224725", "04101000",
             "O CNPJ do pagador é inválido ou ausente."},
            {"postal code of zeros", true, "52998224725", "00000000",
             "O CEP do pagador é inválido ou ausente."},
            {"postal code of seven characters", true, "52998224725", "0410100",
             "O CEP do pagador é inválido ou ausente."},
            {"no postal code", true, "52998224725", "", "O CEP do pagador é inválido ou ausente."},
            {"person with a valid CPF", true, "52998224725", "04101000", ""},
            {"company with a valid CNPJ", false, "11222333000181", "04101000", ""},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE tbgLogradouro SET cdCEP = :c WHERE idLogradouro = :r"),
             {{QStringLiteral("c"), QString::fromLatin1(c.cep).isEmpty()
                                            ? QVariant()
                                            : QVariant(QString::fromLatin1(c.cep))},
              {QStringLiteral("r"), rua}});
        const int pagador =
                c.fisica ? pessoaFisica(QStringLiteral("PAGADOR"), QString::fromLatin1(c.documento))
                         : pessoaJuridica(QStringLiteral("PAGADORA LTDA"),
                                          QString::fromLatin1(c.documento));
        const int idVenda =
                scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                      "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                      "RETURNING idVenda"),
                       {{QStringLiteral("d"), Agora},
                        {QStringLiteral("p"), pagador},
                        {QStringLiteral("l"), loja}})
                        .toInt();
        const int f = fatura(QDate(2025, 4, 10), QStringLiteral("80.00"), idVenda);
        const int antes = contaLinhas(QStringLiteral("finBoleto"));
        QString erro;
        const bool ok = gera(f, erro);
        EXPECT_EQ(erro, QString::fromUtf8(c.erro)) << c.nome;
        EXPECT_EQ(ok, *c.erro == 0) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")) - antes, *c.erro == 0 ? 1 : 0) << c.nome;
    }
}

TEST_F(GeraBoleto, AStoreWithoutAccountIsToldSoNotThatTheDocumentIsInvalid) {
    const int f = fatura(QDate(2025, 4, 10), QStringLiteral("80.00"));
    QString erro;
    EXPECT_FALSE(gera(f, erro));
    EXPECT_EQ(erro, QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto"));
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 0);
}

TEST_F(GeraBoleto, CodesOfBothBanksAreStoredWithAPendingRegistration) {
    struct Caso {
        const char* nome;
        int banco;
        const char* dsNossoNumero;
        const char* barras;
        const char* linha;
        const char* agenciaCedente;
        const char* carteira;
        const char* cedente;
        int digitosDocumento;
    };
    const Caso casos[] = {
            {"bank 1", 1, "0900000001234-6", "23798101600000150754321090000000123400543210",
             "23794.32103 90000.000126 34005.432108 8 10160000015075", "4321-0 / 0054321-7", "09",
             "0054321-7", 9},
            {"bank 2", 2, "00012343", "03399101600000150759765432100000000123430101",
             "03399.76540 32100.000002 01234.301016 9 10160000015075", "1234-5/7654321", "101",
             "123456789", 10},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("DELETE FROM finContaBancariaLoja"));
        const int idConta = conta(c.banco, loja);
        proximoNossoNumero(idConta, 1234);
        const int f = fatura(QDate(2025, 3, 10), QStringLiteral("150.75"));
        QString erro;
        ASSERT_TRUE(gera(f, erro)) << c.nome << ": " << erro.toStdString();
        const int id = ultimoBoleto(f);
        const Linha l = boleto(id);
        EXPECT_EQ(l.dsNossoNumero, QString::fromLatin1(c.dsNossoNumero)) << c.nome;
        EXPECT_EQ(l.cdCodBarras, QString::fromLatin1(c.barras)) << c.nome;
        EXPECT_EQ(l.dsLinhaDigitavel, QString::fromLatin1(c.linha)) << c.nome;
        EXPECT_EQ(l.dsAgenciaCodCedente, QString::fromLatin1(c.agenciaCedente)) << c.nome;
        EXPECT_EQ(l.cdCarteira, QString::fromLatin1(c.carteira)) << c.nome;
        EXPECT_EQ(l.cdCedente, QString::fromLatin1(c.cedente)) << c.nome;
        EXPECT_EQ(l.nnDocumento,
                  QStringLiteral("%1").arg(f, c.digitosDocumento, 10, QLatin1Char('0')))
                << c.nome;
        EXPECT_TRUE(l.codQrcode.isEmpty()) << c.nome;
        EXPECT_EQ(registros(id), QStringList{QStringLiteral("01:-")}) << c.nome;
    }
}

class GeraBoletoPix : public GeraBoleto {
protected:
    void SetUp() override {
        GeraBoleto::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pix.ok()) << pix.error().toStdString();
        idConta = conta(2, loja, true, pix.enderecoServico());
        proximoNossoNumero(idConta, 1234);
    }
    fakes::FakePixBoleto pix;
    int idConta = 0;
};

TEST_F(GeraBoletoPix, ARegisteredBoletoKeepsItsQrCodeAndCountsAsSent) {
    pix.registra(PixValido, QStringLiteral("https://banco.example/qr/1.png"));
    const int f = fatura(QDate(2025, 4, 10), QStringLiteral("150.75"));
    QString erro;
    ASSERT_TRUE(gera(f, erro)) << erro.toStdString();
    const int id = ultimoBoleto(f);
    const Linha l = boleto(id);
    EXPECT_EQ(l.codQrcode, PixValido);
    EXPECT_EQ(l.flPixPendente, 0);
    EXPECT_EQ(registros(id), QStringList{QStringLiteral("PX:1")});

    ASSERT_EQ(pix.pedidos(), 1);
    const fakes::HttpRequestRecord rq = pix.ultimo();
    EXPECT_EQ(rq.method, QByteArray("POST"));
    EXPECT_TRUE(rq.body.isEmpty());
    EXPECT_TRUE(rq.header("Content-Type").startsWith("application/json"))
            << rq.header("Content-Type").toStdString();
    EXPECT_TRUE(rq.header("Authorization").isEmpty());
    const QStringList campos = pix.campos();
    ASSERT_EQ(campos.size(), 20) << pix.alvoBruto().toStdString();
    EXPECT_EQ(campos.mid(0, 4), (QStringList{QStringLiteral("0033"), QStringLiteral("7654321"),
                                             QStringLiteral("01"), CPF}));
    EXPECT_EQ(campos.at(5), QStringLiteral("RUA DAS FLORES 120"));
    EXPECT_EQ(campos.at(7), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(campos.at(9), QStringLiteral("04101000"));
    EXPECT_EQ(campos.mid(10, 8),
              (QStringList{QStringLiteral("00012343"),
                           QStringLiteral("%1").arg(f, 10, 10, QLatin1Char('0')),
                           QStringLiteral("10042025"), QStringLiteral("10032025"),
                           QStringLiteral("04"), QStringLiteral("15075"), QStringLiteral("00"),
                           QStringLiteral("1")}));
    EXPECT_EQ(campos.at(18), QStringLiteral("pix@otica.com.br"));
    EXPECT_EQ(campos.at(19), QStringLiteral("OBRIGADO PELA PREFERENCIA"));
    // The payer's name as the service has always received it.
    EXPECT_TRUE(pix.alvoBruto().contains(",ANA%20MARIA%20%20FILHA,"))
            << pix.alvoBruto().toStdString();
}

TEST_F(GeraBoletoPix, PayerTextCannotBreakTheRequestAddress) {
    pix.registra(PixValido, QStringLiteral("URL"));
    const int pagador = pessoaFisica(QStringLiteral("JOÃO #1 50% \\ {X}\n,ÇA"), CPF);
    const int idVenda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, "
                                              "idLoja) VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                              "RETURNING idVenda"),
                               {{QStringLiteral("d"), Agora},
                                {QStringLiteral("p"), pagador},
                                {QStringLiteral("l"), loja}})
                                .toInt();
    QString erro;
    ASSERT_TRUE(gera(fatura(QDate(2025, 4, 10), QStringLiteral("10.00"), idVenda), erro))
            << erro.toStdString();
    const QByteArray alvo = pix.alvoBruto();
    for (const char proibido : {'#', '\\', '{', '}', '\n', ' ', '?'})
        EXPECT_FALSE(alvo.contains(proibido)) << alvo.toStdString();
    ASSERT_EQ(pix.campos().size(), 20) << alvo.toStdString();
    EXPECT_EQ(pix.campos().at(4), QStringLiteral("JOAO #1 50% \\ {X}\n CA"));
    EXPECT_EQ(pix.ultimo().query.toString(), QString());
}

TEST_F(GeraBoletoPix, AFailedRegistrationLeavesNoBoleto) {
    struct Caso {
        const char* nome;
        std::function<void(fakes::FakePixBoleto&)> script;
        bool recusado; // the account points where nobody listens
        const char* erroContem;
    };
    const Caso casos[] = {
            {"error status with a body",
             [](fakes::FakePixBoleto& p) { p.responde(422, R"({"mensagem":"PAGADOR INVALIDO"})"); },
             false, "422"},
            {"server error",
             [](fakes::FakePixBoleto& p) { p.responde(500, "falha interna", "text/plain"); }, false,
             "500"},
            {"empty QR code",
             [](fakes::FakePixBoleto& p) {
                 p.registra(QString(), QStringLiteral("https://banco.example/qr.png"));
             },
             false, "Boleto/PIX não foi gerado! codQrcode vazio!"},
            {"reply that is not JSON",
             [](fakes::FakePixBoleto& p) { p.responde(200, "<html>ok</html>", "text/html"); },
             false, "Boleto/PIX não foi gerado! codQrcode vazio!"},
            {"reply without the URL key",
             [](fakes::FakePixBoleto& p) { p.responde(200, R"({"codQrcode":"QR"})"); }, false,
             "Boleto/PIX não foi gerado! codQrcode vazio!"},
            {"refused connection", [](fakes::FakePixBoleto&) {}, true, ""},
    };
    for (const Caso& c : casos) {
        c.script(pix);
        exec(QStringLiteral("UPDATE finContaBancaria SET dsURLWebServicePIX = :u WHERE "
                            "idContaBancaria = :c"),
             {{QStringLiteral("u"),
               c.recusado ? fakes::FakePixBoleto::enderecoRecusado() : pix.enderecoServico()},
              {QStringLiteral("c"), idConta}});
        const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
        QString erro;
        EXPECT_FALSE(gera(f, erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erroContem)))
                << c.nome << ": " << erro.toStdString();
        EXPECT_FALSE(erro.isEmpty()) << c.nome;
        EXPECT_FALSE(erro.contains(CPF)) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 0) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("finBoletoArquivoRemessa")), 0) << c.nome;
        // The instalment is offered again.
        EXPECT_EQ(scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM vwFaturaGeracaoBoleto WHERE idFatura = :f"),
                         {{QStringLiteral("f"), f}})
                          .toInt(),
                  1)
                << c.nome;
    }
}

TEST_F(GeraBoletoPix, ASilentServiceLeavesTheBoletoWaitingAndTheNextAttemptSendsItAgain) {
    pix.registra(PixValido, QStringLiteral("https://banco.example/qr.png"));
    pix.demora(3000);
    const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
    QString erro;
    EXPECT_FALSE(gera(f, erro, 500));
    EXPECT_TRUE(erro.contains(QStringLiteral("não foi confirmado"))) << erro.toStdString();
    const int id = ultimoBoleto(f);
    ASSERT_GT(id, 0);
    EXPECT_EQ(boleto(id).flPixPendente, 1);
    EXPECT_TRUE(registros(id).isEmpty());
    // Not yet registered: it is neither printable nor cancellable as registered.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vwBoletosArquivoRemessa")).toInt(), 0);

    pix.demora(0);
    ASSERT_TRUE(gera(f, erro)) << erro.toStdString();
    EXPECT_EQ(ultimoBoleto(f), id);
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 1);
    EXPECT_EQ(boleto(id).flPixPendente, 0);
    EXPECT_EQ(boleto(id).codQrcode, PixValido);
    EXPECT_EQ(registros(id), QStringList{QStringLiteral("PX:1")});
    // The same boleto, with the same nosso-número, went twice.
    EXPECT_GE(pix.pedidos(), 2);
    EXPECT_EQ(pix.campos().at(10), QStringLiteral("00012343"));
}

TEST_F(GeraBoletoPix, OnlyHttpsAddressesAreCalled) {
    fakes::FakeHttpServer claro; // plain http
    claro.route("POST", QStringLiteral("*"),
                fakes::FakeResponse::text(R"({"codQrcode":"QR","codUrlQrcode":"U"})"));
    const QString enderecos[] = {claro.baseUrl() + QStringLiteral("/pix/"),
                                 QStringLiteral("ftp://127.0.0.1/pix/"), QString()};
    for (const QString& endereco : enderecos) {
        exec(QStringLiteral("UPDATE finContaBancaria SET dsURLWebServicePIX = :u WHERE "
                            "idContaBancaria = :c"),
             {{QStringLiteral("u"), endereco.isEmpty() ? QVariant() : QVariant(endereco)},
              {QStringLiteral("c"), idConta}});
        QString erro;
        EXPECT_FALSE(gera(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), erro))
                << endereco.toStdString();
        EXPECT_EQ(
                erro,
                QStringLiteral(
                        "O endereço do serviço PIX da conta bancária deve ser um endereço https."))
                << endereco.toStdString();
        EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 0);
    }
    EXPECT_EQ(claro.requestCount(), 0);
}

TEST_F(GeraBoletoPix, NoCallIsMadeInsideTheCallersTransaction) {
    pix.registra(PixValido, QStringLiteral("U"));
    const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
    QString erro;
    {
        db::TransactionGuard tx(conn());
        EXPECT_FALSE(gera(f, erro));
        tx.Commit();
    }
    EXPECT_EQ(
            erro,
            QStringLiteral("O boleto PIX não pode ser registrado dentro de uma transação aberta."));
    EXPECT_EQ(pix.pedidos(), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 0);
    EXPECT_TRUE(gera(f, erro)) << erro.toStdString();
}

// The client account of the service comes from the settings, goes as basic
// authentication and appears in no message or log line; nor does the payer.
TEST_F(GeraBoletoPix, CredentialsAndPayerDataStayOutOfMessagesAndLogs) {
    qputenv("IVELO_PIXCLIENTID", "otica-cliente");
    qputenv("IVELO_PIXCLIENTSECRET", "s3gredo-pix");
    // Lines may come from the transfer's and the fake's threads.
    static QMutex guarda;
    static QStringList linhas;
    linhas.clear();
    const QtMessageHandler anterior =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
                QMutexLocker lock(&guarda);
                linhas << m;
            });
    pix.registra(PixValido, QStringLiteral("U"));
    QString erro;
    EXPECT_TRUE(gera(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), erro))
            << erro.toStdString();
    EXPECT_EQ(pix.ultimo().header("Authorization"),
              QByteArray("Basic ") + QByteArray("otica-cliente:s3gredo-pix").toBase64());
    pix.responde(401, R"({"erro":"nao autorizado"})");
    EXPECT_FALSE(gera(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), erro));
    qInstallMessageHandler(anterior);
    qunsetenv("IVELO_PIXCLIENTID");
    qunsetenv("IVELO_PIXCLIENTSECRET");
    QStringList vistas;
    {
        QMutexLocker lock(&guarda);
        vistas = linhas;
    }
    for (const QString& t : vistas << erro) {
        EXPECT_FALSE(t.contains(QStringLiteral("s3gredo"))) << t.toStdString();
        EXPECT_FALSE(t.contains(CPF)) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("ANA%20MARIA"))) << t.toStdString();
    }
}

// What the service answers is kept whole and checked: a code cut short or
// with a wrong CRC16 is refused with a message, and a boleto the bank may
// hold (its code came back damaged, or a re-send got an error) is never
// deleted: it stays waiting, marked for verification, until a later attempt
// registers it.
TEST_F(GeraBoletoPix, TheReplyIsCheckedAndABoletoTheBankMayHoldIsKept) {
    QString crcErrado = PixValido;
    crcErrado.replace(crcErrado.size() - 4, 4, QStringLiteral("7D04"));
    struct Caso {
        const char* nome;
        std::function<void(fakes::FakePixBoleto&)>
                antes; // a first attempt that got no answer, or nothing
        std::function<void(fakes::FakePixBoleto&)> resposta;
        bool registrado;
        const char* erroContem;
    };
    const Caso casos[] = {
            {"a code of 402 characters",
             {},
             [](fakes::FakePixBoleto& p) { p.registra(PixLongo, QStringLiteral("U")); },
             true,
             ""},
            {"a code cut at 400",
             {},
             [](fakes::FakePixBoleto& p) { p.registra(PixLongo.left(400), QStringLiteral("U")); },
             false,
             "O código PIX devolvido pelo banco é inválido"},
            {"a code with a wrong CRC16",
             {},
             [&](fakes::FakePixBoleto& p) { p.registra(crcErrado, QStringLiteral("U")); },
             false,
             "CRC16 7D04 não confere"},
            {"an error answering a re-send",
             [](fakes::FakePixBoleto& p) {
                 p.registra(PixValido, QStringLiteral("U"));
                 p.demora(3000);
             },
             [](fakes::FakePixBoleto& p) {
                 p.demora(0);
                 p.responde(409, R"({"mensagem":"TITULO JA REGISTRADO"})");
             },
             false, "409"},
    };
    for (const Caso& c : casos) {
        const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
        QString erro;
        if (c.antes) {
            c.antes(pix);
            EXPECT_FALSE(gera(f, erro, 500)) << c.nome;
        }
        c.resposta(pix);
        EXPECT_EQ(gera(f, erro), c.registrado) << c.nome << ": " << erro.toStdString();
        const int id = ultimoBoleto(f);
        ASSERT_GT(id, 0) << c.nome;
        const Linha l = boleto(id);
        if (c.registrado) {
            EXPECT_EQ(l.codQrcode, PixLongo) << c.nome;
            EXPECT_EQ(l.flPixPendente, 0) << c.nome;
            EXPECT_EQ(registros(id), QStringList{QStringLiteral("PX:1")}) << c.nome;
            continue;
        }
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erroContem)))
                << c.nome << ": " << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("marcado para verificação")))
                << c.nome << ": " << erro.toStdString();
        EXPECT_TRUE(l.codQrcode.isEmpty()) << c.nome;
        EXPECT_EQ(l.flPixPendente, 1) << c.nome;
        EXPECT_EQ(l.flPixVerificar, 1) << c.nome;
        EXPECT_TRUE(registros(id).isEmpty()) << c.nome;
        // Nobody deletes it meanwhile.
        db::StoredProc spd(&conn(), QStringLiteral("SPDfinBoleto"));
        spd.ParamByName(QStringLiteral("@idBoleto")).Value = id;
        EXPECT_THROW(spd.ExecProc(), std::exception) << c.nome;
        // The next attempt that the service answers with a sound code registers the same boleto.
        pix.registra(PixValido, QStringLiteral("U"));
        EXPECT_TRUE(gera(f, erro)) << c.nome << ": " << erro.toStdString();
        EXPECT_EQ(ultimoBoleto(f), id) << c.nome;
        EXPECT_EQ(boleto(id).flPixVerificar, 0) << c.nome;
        EXPECT_EQ(boleto(id).codQrcode, PixValido) << c.nome;
    }
}

TEST(PayloadPix, OnlyACompleteCodeWithItsCrcPasses) {
    struct Caso {
        const char* nome;
        QString payload;
        const char* problema; // empty: sound
    };
    QString minusculo = PixValido;
    minusculo.replace(minusculo.size() - 4, 4, PixValido.right(4).toLower());
    const Caso casos[] = {
            {"sound", PixValido, ""},
            {"sound, long", PixLongo, ""},
            {"check digits in lower case", minusculo, ""},
            {"cut inside a field", PixLongo.left(400), "campo 63 cortado"},
            {"cut before the CRC field", PixValido.left(PixValido.size() - 8),
             "sem o CRC16 (código cortado)"},
            {"a changed character",
             QString(PixValido).replace(QStringLiteral("150.75"), QStringLiteral("150.76")),
             "CRC16 7D03 não confere"},
            {"not a PIX code", QStringLiteral("QR"), "não começa pelo indicador de formato 000201"},
            {"field length that is not a number", QStringLiteral("0002010xAB"),
             "campo malformado na posição 7"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(uBoleto::ProblemaPayloadPix(c.payload), QString::fromUtf8(c.problema)) << c.nome;
}

TEST(LimpaTextoPix, KeepsTheServiceSpellingAndEncodesTheRest) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    const Caso casos[] = {
            {"ANA-MARIA, FILHA", "ANA%20MARIA%20%20FILHA"},
            {"RUA 7 / APTO: 3?", "RUA%207%20%20%20APTO%20%203%20"},
            {"CONCEIÇÃO D'ÁVILA", "CONCEICAO%20DAVILA"},
            {"1ª RUA Nº 2°", "1a%20RUA%20No%202o"},
            {"A&B=C+D", "A%20B%20C%20D"},
            {"100%#", "100%25%23"},
            {"X\r\nY\nZ", "XY%0AZ"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(uBoleto::LimpaTextoPix(QString::fromUtf8(c.entrada)),
                  QString::fromLatin1(c.saida))
                << c.entrada;
}

} // namespace
