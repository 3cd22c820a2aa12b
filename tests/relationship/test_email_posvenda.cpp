// The dissatisfaction e-mail of an answered call, against a local SMTP server.
#include "PosVendaTest.h"
#include "fakes/PythonFakes.h"
#include "fakes/TestCertificates.h"
#include "relationship/posvenda/PosVendaEmail.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using fakes::FakeSmtpServer;
using R = posvenda::EnvioPosVenda::Resultado;

namespace {

// What an independent reader (Python's mail parser) finds in a message.
struct Lido {
    // Filled in the order in which the script in le() prints: Subject, From, Reply-To, To,
    // attachment name, attachment type. Changing one order means changing the other.
    QString assunto, de, responderPara, para, anexo, tipoAnexo;
    // True only if the HTML body holds the greeting "Prezados(as)" and declares utf-8 as its
    // charset.
    bool corpoHtml = false;
    // The first five bytes of the attachment, enough to hold the "%PDF-" signature.
    QByteArray inicioAnexo;
};

// Saves the message to a temporary file, lets Python parse it and splits the printed lines into a
// Lido. The file is closed before the process starts, so that everything written is on disk when
// it is read. A failure is recorded without stopping the test, and an empty Lido is returned.
Lido le(const QByteArray& mensagem) {
    QTemporaryDir dir;
    const QString eml = dir.filePath(u"m.eml"_s);
    QFile f(eml);
    f.open(QIODevice::WriteOnly);
    f.write(mensagem);
    f.close();
    QProcess py;
    // The path after the script reaches it as sys.argv[1]. The default policy decodes encoded
    // headers, so accented subjects can be compared as plain text.
    py.start(u"/usr/bin/python3"_s,
             {u"-c"_s,
              u"import email,sys\n"
              "from email import policy\n"
              "m=email.message_from_bytes(open(sys.argv[1],'rb').read(),policy=policy.default)\n"
              "a=list(m.iter_attachments())[0]\n"
              "b=m.get_body(('html',))\n"
              "print(m['Subject']);print(m['From']);print(m['Reply-To']);print(m['To'])\n"
              "print(a.get_filename());print(a.get_content_type())\n"
              "print('Prezados(as)' in b.get_content() and b.get_content_charset()=='utf-8')\n"
              "print(a.get_content()[:5].decode('latin-1'))\n"_s,
              eml});
    py.waitForFinished(20000);
    const QStringList l = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n');
    Lido r;
    // The script prints eight lines. Fewer mean that it stopped early, for instance because there
    // was no attachment, and its error output then says why.
    if (l.size() < 8) {
        ADD_FAILURE() << py.readAllStandardError().toStdString();
        return r;
    }
    r.assunto = l[0];
    r.de = l[1];
    r.responderPara = l[2];
    r.para = l[3];
    r.anexo = l[4];
    r.tipoAnexo = l[5];
    // Python prints a boolean as the word True.
    r.corpoHtml = l[6] == u"True"_s;
    r.inicioAnexo = l[7].toLatin1();
    return r;
}

// Builds one answered call with the data its report needs: a store with its company and
// responsible person, fixed recipients, a script of two questions and a complaint. The tests add
// answers with resposta(), send with envia() and use eventos() to see whether the send was
// recorded.
class EmailInsatisfacao : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000118}, u"OPERADORA"_s);
        setClock(QDateTime(QDate(2026, 5, 20), QTime(9, 30)));
        loja = novaLoja(10, u"LOJA CENTRO"_s, true);
        // Mixed case and a trailing blank on purpose: the subject is expected to show ÓTICA CENTRO
        // LTDA.
        const int empresa = novoCliente(u"Ótica Centro Ltda "_s, u"11222333000181"_s, 90);
        const int gerente = novoCliente(u"GERENTE"_s, u"39053344705"_s, 91);
        exec(u"UPDATE tbgPessoa SET dsEmail = 'loja@otica.test' WHERE idPessoa = :p"_s,
             {{u"p"_s, empresa}});
        // The blanks around this address must be gone by the time it is used as a recipient.
        exec(u"UPDATE tbgPessoa SET dsEmail = ' gerente@otica.test ' WHERE idPessoa = :p"_s,
             {{u"p"_s, gerente}});
        exec(u"UPDATE tbgLoja SET idPessoaJuridica = :e, idResponsavel = :g WHERE idLoja = :l"_s,
             {{u"e"_s, empresa}, {u"g"_s, gerente}, {u"l"_s, loja}});
        exec(u"INSERT INTO comScriptEmail (dsIdentificacao, dsEmail) VALUES ('SAC', 'sac@rede.test')"_s);
        // The same address as the store's own, which makes the repeated recipient the first test
        // expects.
        exec(u"INSERT INTO comScriptEmail (dsIdentificacao, dsEmail) VALUES ('LOJA', 'loja@otica.test')"_s);
        // A customer's name is no file name.
        venda = novaVenda(1001, loja, novoCliente(u"ANA/../SOUZA"_s, u"52998224725"_s, 1));
        const int script =
                scalar(u"INSERT INTO comScriptAtendimento (dsTitulo) VALUES ('S') RETURNING idScript"_s)
                        .toInt();
        // The ids are kept under the question's order, starting at 1; slot 0 of pergunta stays 0.
        for (int i = 1; i <= 2; ++i)
            pergunta[i] =
                    scalar(u"INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta) VALUES (:s, :o, :d) RETURNING idScriptPergunta"_s,
                           {{u"s"_s, script},
                            {u"o"_s, i},
                            {u"d"_s, i == 1 ? u"atendimento"_s : u"prazo"_s}})
                            .toInt();
        const int tipo = novoTipoFeedback(u"ATENDIMENTO RUIM"_s, true);
        const int feedback = novoFeedback(venda, tipo, QDateTime(QDate(2026, 5, 20), QTime(9, 0)),
                                          u"Registro via atendimento Pós-Venda"_s);
        posVenda = scalar(u"INSERT INTO comPosVenda (idVenda, idStatusPosVenda, idUsuario, nnNPS, "
                          u"idFeedback) VALUES (:v, 2, 1, 3, :f) "
                          "RETURNING idPosVenda"_s,
                          {{u"v"_s, venda}, {u"f"_s, feedback}})
                           .toInt();
    }
    // Satisfaction decides whether there is anything to send: in these tests a lone 2 sends
    // nothing, while adding a 1 makes the report go out.
    void resposta(int idPergunta, int satisfacao) {
        exec(u"INSERT INTO comPosVendaResposta (idPosVenda, idScriptPergunta, nnSatisfacao, dsObservacao) VALUES (:pv, :p, :s, 'DEMOROU')"_s,
             {{u"pv"_s, posVenda}, {u"p"_s, idPergunta}, {u"s"_s, satisfacao}});
    }
    // Port 0 and an empty password stand for the server's own values, so a test passes only what
    // it wants to be wrong or different.
    posvenda::EnvioPosVenda envia(const FakeSmtpServer& servidor, quint16 porta = 0,
                                  const QString& senha = {}) {
        net::SmtpAccount conta;
        conta.host = servidor.host();
        conta.port = porta ? porta : servidor.port();
        conta.user = servidor.config().user;
        conta.password = senha.isEmpty() ? servidor.config().password : senha;
        net::Options o;
        o.connectTimeoutMs = 5000;
        o.timeoutMs = 20000;
        // The local server uses a test certificate, so its authority is handed to the client for
        // the TLS check.
        o.extraCaFile = TestCertificates::instance().caFile;
        posvenda::EmailPosVenda dados;
        dados.idVenda = venda;
        dados.nmRazaoSocial =
                scalar(u"SELECT nmRazaoSocial FROM vwLoja WHERE idLoja = :l"_s, {{u"l"_s, loja}})
                        .toString();
        dados.idUsuario = Local->idUsuario;
        dados.nmUsuario = u"OPERADORA"_s;
        dados.Aplicacao = u"Ivelo - Versão 2.0"_s;
        return posvenda::EnviaEmailPosVenda(conn(), dados, conta, o);
    }
    // Counts by type and exact text, so other events on the same sale do not disturb the result.
    int eventos() {
        return scalar(u"SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND idTipoEvento = "
                      u"2 "
                      "AND dsEvento = 'Email de feedback enviado com sucesso!'"_s,
                      {{u"v"_s, venda}})
                .toInt();
    }
    int loja = 0;
    int venda = 0;
    int posVenda = 0;
    int pergunta[3] = {};
};

TEST_F(EmailInsatisfacao, TheReportGoesToEveryRecipientAndTheSendIsWrittenAsAnEvent) {
    ASSERT_TRUE(TestCertificates::instance().ok())
            << TestCertificates::instance().error.toStdString();
    FakeSmtpServer servidor;
    ASSERT_TRUE(servidor.running()) << servidor.error().toStdString();
    // One answer at 0 beside one at 3: a satisfied answer does not hold the report back.
    resposta(pergunta[1], 0);
    resposta(pergunta[2], 3);

    const posvenda::EnvioPosVenda envio = envia(servidor);
    // The checks below read the received message, so the test stops here if the send failed and
    // shows the reason.
    ASSERT_EQ(envio.resultado, R::Enviado) << envio.erro.toStdString();
    EXPECT_TRUE(envio.erroEvento.isEmpty());
    const auto recebidas = servidor.messages();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_TRUE(recebidas[0].tls);
    EXPECT_EQ(recebidas[0].mailFrom, servidor.config().user);
    // The fixed ones, the store's, its responsible's; a repeated address stays.
    EXPECT_EQ(recebidas[0].rcptTo, (QStringList{u"sac@rede.test"_s, u"loja@otica.test"_s,
                                                u"loja@otica.test"_s, u"gerente@otica.test"_s}));
    // The password belongs to the login only and must not turn up in the message itself.
    EXPECT_FALSE(recebidas[0].data.contains(servidor.config().password.toUtf8()));
    const Lido m = le(recebidas[0].data);
    EXPECT_EQ(m.assunto, u"Atendimento Pós Venda - ÓTICA CENTRO LTDA"_s);
    // The account's user is the envelope sender, the From address and the Reply-To; the company
    // appears only in the display name.
    EXPECT_EQ(m.de,
              u"Atendimento Pós Venda - ÓTICA CENTRO LTDA <"_s + servidor.config().user + u">"_s);
    EXPECT_EQ(m.responderPara, servidor.config().user);
    EXPECT_EQ(m.para, u"sac@rede.test, loja@otica.test, loja@otica.test, gerente@otica.test"_s);
    // From ANA/../SOUZA the slashes become blanks and the two dots shrink to one, which gives "ANA
    // . SOUZA" after the sale code.
    EXPECT_EQ(m.anexo, u"1001 - ANA . SOUZA.pdf"_s);
    EXPECT_EQ(m.tipoAnexo, u"application/pdf"_s);
    EXPECT_TRUE(m.corpoHtml);
    EXPECT_EQ(m.inicioAnexo, QByteArray("%PDF-"));
    EXPECT_EQ(eventos(), 1);
}

TEST_F(EmailInsatisfacao, NothingIsSentOrWrittenWhenTheSendFailsOrThereIsNothingToSend) {
    ASSERT_TRUE(TestCertificates::instance().ok());
    // One of the four recipients is refused. The whole send must then fail, with no message
    // delivered to the other three.
    FakeSmtpServer::Config recusa;
    recusa.refusedRecipients = {u"gerente@otica.test"_s};
    FakeSmtpServer servidorRecusa(recusa);
    ASSERT_TRUE(servidorRecusa.running()) << servidorRecusa.error().toStdString();
    FakeSmtpServer fora;
    ASSERT_TRUE(fora.running());
    // The port is read while the server still runs; after stop() nothing listens on it, which
    // gives the "server down" case an address that refuses connections.
    const quint16 portaFora = fora.port();
    fora.stop();

    // Only satisfied answers: nothing at all.
    resposta(pergunta[1], 2);
    EXPECT_EQ(envia(servidorRecusa).resultado, R::NadaAEnviar);
    EXPECT_TRUE(servidorRecusa.messages().isEmpty());

    // This joins the satisfied answer already stored, so from here on the call has something to
    // send and each attempt reaches the server step.
    resposta(pergunta[2], 1);
    const struct Caso {
        const char* nome;
        const FakeSmtpServer* servidor;
        quint16 porta;
        R esperado;
    } casos[] = {
            {"a recipient refused", &servidorRecusa, 0, R::FalhaEnvio},
            {"the server down", &fora, portaFora, R::FalhaConexao},
    };
    // Every failure must carry a text for the operator and leave no event, since the event states
    // that the e-mail was sent.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const posvenda::EnvioPosVenda envio = envia(*c.servidor, c.porta);
        EXPECT_EQ(envio.resultado, c.esperado) << envio.erro.toStdString();
        EXPECT_FALSE(envio.erro.isEmpty());
        EXPECT_EQ(eventos(), 0);
    }
    EXPECT_TRUE(servidorRecusa.messages().isEmpty());
    // A wrong password: the account was refused, and the password is not in the text shown.
    const posvenda::EnvioPosVenda envio = envia(servidorRecusa, 0, u"senha-errada-123"_s);
    // A refused login is classed with the server being down, not as FalhaEnvio, which is the
    // result for a refused recipient.
    EXPECT_EQ(envio.resultado, R::FalhaConexao) << envio.erro.toStdString();
    EXPECT_FALSE(envio.erro.contains(u"senha-errada-123"_s));
    EXPECT_EQ(eventos(), 0);
}

// Needs no fixture: the name is built from its two texts alone.
TEST(NomeArquivoPosVenda, KeepsTheFileInItsFolder) {
    // Separators, colons, tabs and line breaks become blanks and runs of blanks shrink to one, so
    // "JOSÉ\C:\X" gives "JOSÉ C X". Invisible characters, here a right-to-left override and a
    // zero-width space, vanish without leaving a blank; the override could make the name display
    // in another order. With both parts empty a fixed name is used.
    const struct {
        const char* codigo;
        const char* nome;
        const char* esperado;
    } casos[] = {
            {" 1001 ", " MARIA DA SILVA ", "1001 - MARIA DA SILVA.pdf"},
            {"1002", "../../etc/passwd", "1002 - . . etc passwd.pdf"},
            {"1003", "JOSÉ\\C:\\X", "1003 - JOSÉ C X.pdf"},
            {"1004", "A\tB\nC", "1004 - A B C.pdf"},
            {"1005", "MARIA\u202e\u200bFDP.EXE", "1005 - MARIAFDP.EXE.pdf"},
            {"", "", "AtendimentoPosVenda.pdf"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = posvenda::NomeArquivoPosVenda(QString::fromUtf8(c.codigo),
                                                           QString::fromUtf8(c.nome));
        EXPECT_EQ(nome, QString::fromUtf8(c.esperado));
        EXPECT_FALSE(nome.contains(u'/'));
        EXPECT_FALSE(nome.contains(u".."_s));
    }
    // A long name is cut, its extension kept.
    const QString longo = posvenda::NomeArquivoPosVenda(u"1006"_s, QString(300, u'J'));
    // The limit of 100 counts the whole name: 7 characters of "1006 - ", 89 times J and 4 of
    // ".pdf".
    EXPECT_EQ(longo.size(), 100);
    EXPECT_TRUE(longo.startsWith(u"1006 - JJJ"_s));
    EXPECT_TRUE(longo.endsWith(u"J.pdf"_s));
}

} // namespace
