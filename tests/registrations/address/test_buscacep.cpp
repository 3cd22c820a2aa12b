// The postal-code look-up against a fake of the service, and how its answer
// becomes a registered address.
#include "AddressTest.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "registrations/ufrmBuscaCEP.h"

#include <QLineEdit>
#include <QPushButton>

using fakes::FakeHttpServer;
using fakes::FakeResponse;

namespace {

// Builds a full reply of the service. The names are escaped so that an apostrophe, an ampersand or
// an angle bracket in them leaves the XML well formed. The ibge element is fixed at 3550308; a
// test that needs another code replaces those bytes in the result.
QByteArray resposta(const QString& cep, const QString& logradouro, const QString& complemento,
                    const QString& bairro, const QString& localidade, const QString& uf) {
    // The arg call with several strings fills all the places in one pass, so a percent sign
    // followed by a digit inside a name is not taken for a place to fill.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlcep>\n  "
                                       "<cep>%1</cep>\n  <logradouro>%2</logradouro>\n"
                                       "  <complemento>%3</complemento>\n  <unidade></unidade>\n  "
                                       "<bairro>%4</bairro>\n  <localidade>%5</localidade>\n"
                                       "  <uf>%6</uf>\n  <ibge>3550308</ibge>\n</xmlcep>\n")
                                .arg(cep.toHtmlEscaped(), logradouro.toHtmlEscaped(),
                                     complemento.toHtmlEscaped(), bairro.toHtmlEscaped(),
                                     localidade.toHtmlEscaped(), uf.toHtmlEscaped());
    // The bytes must be UTF-8 because the XML declaration above says so; the accents in the
    // replies depend on it.
    return xml.toUtf8();
}

// The answer for a postal code the service does not know: a proper xmlcep document with an erro
// element in place of the address.
const QByteArray desconhecido =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlcep>\n  <erro>true</erro>\n</xmlcep>\n";

FakeResponse xml(const QByteArray& corpo) {
    return FakeResponse::text(corpo).header("Content-Type", "application/xml; charset=utf-8");
}

} // namespace

// Runs the dialog against an HTTPS server that lives for one test. An environment variable leads
// the dialog to it, and the tests script the message boxes through dialogs before the click that
// raises them.
class BuscaCEP : public AddressTest {
protected:
    // The order matters: the certificates are checked before the server is built from them, and
    // the server must be listening before its address is published. A failed ASSERT leaves SetUp
    // early, so the variable never points to a server that did not start.
    void SetUp() override {
        AddressTest::SetUp();
        ASSERT_TRUE(TestCertificates::instance().ok())
                << TestCertificates::instance().error.toStdString();
        servico = std::make_unique<FakeHttpServer>(TestCertificates::instance());
        ASSERT_TRUE(servico->listening()) << servico->error().toStdString();
        qputenv("IVELO_VIACEPHOST", servico->baseUrl().toUtf8());
    }
    // Undoes SetUp in reverse. The variable goes first, so nothing that runs later is led to the
    // port of a stopped server.
    void TearDown() override {
        qunsetenv("IVELO_VIACEPHOST");
        servico.reset();
        AddressTest::TearDown();
    }
    // A dialog that trusts the fake's certificate.
    std::unique_ptr<TfrmBuscaCEP> dialogo() {
        // The certificate file has to be set before the first look-up, since the fake's
        // certificate is not one the system knows. The caller owns the dialog and may still change
        // OpcoesConsulta, as the timeout test does.
        auto f = std::make_unique<TfrmBuscaCEP>();
        f->OpcoesConsulta.extraCaFile = TestCertificates::instance().caFile;
        f->show();
        return f;
    }
    // Types as a user would, over whatever the field holds: without selectAll a second look-up
    // would type into the old code. The tests read the fields as soon as this returns, so they
    // count on the look-up being over when the click has been handled.
    void consulta(TfrmBuscaCEP& f, const QString& cep) {
        f.medtCEP->setFocus();
        f.medtCEP->selectAll();
        QTest::keyClicks(f.medtCEP, cep);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
    }
    // The order is street, district, city, state, complement. Expected lists must follow it, and a
    // cleared address is five empty strings.
    QStringList endereco(const TfrmBuscaCEP& f) {
        return {f.edtLogradouro->text(), f.edtBairro->text(), f.edtMunicipio->text(),
                f.edtUF->text(), f.edtComplemento->text()};
    }
    // A standing route: it answers as often as the path is asked for, which the tests that look
    // the same code up twice rely on.
    void respondeSe() {
        servico->route("GET", QStringLiteral("/ws/01001000/xml/"),
                       xml(resposta(QStringLiteral("01001-000"), QStringLiteral("Praça da Sé"),
                                    QStringLiteral("lado ímpar"), QStringLiteral("Sé"),
                                    QStringLiteral("São Paulo"), QStringLiteral("SP"))));
    }
    // A pointer, so that SetUp can build the server after the certificate check and TearDown can
    // stop it before the base class cleans up.
    std::unique_ptr<FakeHttpServer> servico;
};

// Eight digits are typed; the field and cdCEP show 01001-000 with the hyphen, while the request
// path carries the digits alone.
TEST_F(BuscaCEP, AKnownCepFillsTheAddressWithItsAccents) {
    respondeSe();
    auto f = dialogo();
    consulta(*f, QStringLiteral("01001000"));
    EXPECT_EQ(f->medtCEP->text(), QStringLiteral("01001-000"));
    // Asserted before lastRequest is read, so that there is a request to look at and it is the one
    // from this click.
    ASSERT_EQ(servico->requestCount(), 1);
    EXPECT_EQ(servico->lastRequest().path, QStringLiteral("/ws/01001000/xml/"));
    EXPECT_EQ(f->cdCEP, QStringLiteral("01001-000"));
    EXPECT_EQ(endereco(*f), (QStringList{QStringLiteral("Praça da Sé"), QStringLiteral("Sé"),
                                         QStringLiteral("São Paulo"), QStringLiteral("SP"),
                                         QStringLiteral("lado ímpar")}));
    EXPECT_TRUE(f->Button1->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

// Covers both ways of lacking a value: bairro is there but empty, complemento is absent. Both read
// N/D, while the street, city and state that were given stay as they are.
TEST_F(BuscaCEP, MissingOrEmptyElementsReadND) {
    servico->route("GET", QStringLiteral("/ws/13010000/xml/"),
                   xml("<xmlcep><cep>13010-000</cep><logradouro>Rua Barão de "
                       "Jaguara</logradouro><bairro></bairro>"
                       "<localidade>Campinas</localidade><uf>SP</uf></xmlcep>"));
    auto f = dialogo();
    consulta(*f, QStringLiteral("13010000"));
    EXPECT_EQ(endereco(*f), (QStringList{QStringLiteral("Rua Barão de Jaguara"),
                                         QStringLiteral("N/D"), QStringLiteral("Campinas"),
                                         QStringLiteral("SP"), QStringLiteral("N/D")}));
}

// A successful look-up comes first, so the empty fields at the end show that the failed one
// cleared them and not that they had never been filled.
TEST_F(BuscaCEP, AnUnknownCepIsNotFound) {
    respondeSe();
    servico->route("GET", QStringLiteral("/ws/01001999/xml/"), xml(desconhecido));
    auto f = dialogo();
    consulta(*f, QStringLiteral("01001000"));
    ASSERT_FALSE(f->cdCEP.isEmpty());
    // The answer is queued before the look-up because the message appears while the click is still
    // being handled.
    dialogs->answer(
            mrOk, QStringLiteral("Nenhum endereço encontrado, verifique o CEP e tente novamente!"));
    consulta(*f, QStringLiteral("01001999"));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
    EXPECT_TRUE(f->cdCEP.isEmpty());
    // After an unknown code the fields are truly empty; N/D is kept for an address that was found
    // but lacks a part.
    EXPECT_EQ(endereco(*f), QStringList(5, QString()));
    EXPECT_TRUE(f->Button1->isEnabled());
}

// Three kinds of bad input: seven digits, eight zeros and an empty field. The request count at the
// end shows that the check happens in the dialog, before anything goes out.
TEST_F(BuscaCEP, AnInvalidCepIsNotSent) {
    auto f = dialogo();
    for (const QString& cep : {QStringLiteral("0100100"), QStringLiteral("00000000"), QString()}) {
        dialogs->answer(mrOk, QStringLiteral("Verifique o CEP informado!"));
        consulta(*f, cep);
        // Checked inside the loop so that each input must raise its own message; one check after
        // the loop would not tell which input stayed silent.
        dialogs->verifyConsumed();
    }
    EXPECT_EQ(servico->requestCount(), 0);
}

// Whatever goes wrong with the service reaches the error handler; the address
// shown stays and the button is usable again.
TEST_F(BuscaCEP, FailuresOfTheServiceAreReported) {
    struct Caso {
        const char* nome;
        FakeResponse resposta;
    };
    // Complete, valid replies are used for the slow and the cut case, so the delay or the cut is
    // the sole reason for the failure. With 3000 ms of delay against the timeout of 500 ms set
    // below, the slow one cannot arrive in time.
    FakeResponse lento = xml(resposta(QStringLiteral("01001-000"), QStringLiteral("X"), {}, {},
                                      QStringLiteral("Y"), QStringLiteral("SP")));
    lento.delayMs = 3000;
    FakeResponse caiu;
    caiu.dropWithoutAnswer = true;
    FakeResponse cortado = xml(resposta(QStringLiteral("01001-000"), QStringLiteral("X"), {}, {},
                                        QStringLiteral("Y"), QStringLiteral("SP")));
    // The XML declaration alone is 38 bytes long, so a reply cut after 20 ends inside it and no
    // element arrives.
    cortado.dropAfterBodyBytes = 20;
    // The cases fall into three groups: error statuses, broken or late transfers, and replies that
    // arrive whole but are not an acceptable address. The last two are well-formed xmlcep
    // documents with a city and a state; what makes them errors is that they declare entities, one
    // naming a local file and one built from repeats of another.
    const Caso casos[] = {
            {"server error", FakeResponse::withStatus(500, "erro interno")},
            {"bad request", FakeResponse::withStatus(400, "<html>Bad Request</html>")},
            {"slow answer", lento},
            {"dropped connection", caiu},
            {"cut reply", cortado},
            {"not XML", FakeResponse::text("<html><body>manutenção</body></html")},
            {"another document",
             xml("<?xml version=\"1.0\"?><erro><cep>01001-000</cep><uf>SP</uf></erro>")},
            {"external entity", xml("<?xml version=\"1.0\"?><!DOCTYPE xmlcep [<!ENTITY x SYSTEM "
                                    "\"file:///etc/passwd\">]>"
                                    "<xmlcep><cep>&x;</cep><logradouro>&x;</"
                                    "logradouro><localidade>A</localidade><uf>SP</uf></xmlcep>")},
            {"internal entities", xml("<?xml version=\"1.0\"?><!DOCTYPE xmlcep [<!ENTITY a "
                                      "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                      "<xmlcep><cep>&b;</cep><logradouro>&b;</"
                                      "logradouro><localidade>A</localidade><uf>SP</uf></xmlcep>")},
    };
    // The standing route supplies the good address first. Later each failure is enqueued for the
    // same path and is served ahead of the route for one request.
    respondeSe();
    auto f = dialogo();
    // Set after the dialog is built and before the first look-up, so it holds for all the requests
    // of this test and keeps the slow case short.
    f->OpcoesConsulta.timeoutMs = 500;
    consulta(*f, QStringLiteral("01001000"));
    const QStringList mostrado = endereco(*f);
    ASSERT_EQ(mostrado.first(), QStringLiteral("Praça da Sé"));
    // The button is clicked without typing the code again. Editing the field empties the address,
    // which would defeat the comparison with mostrado.
    for (const Caso& c : casos) {
        servico->enqueue("GET", QStringLiteral("/ws/01001000/xml/"), c.resposta);
        // No text is given here because the wording after the common beginning differs from case
        // to case; the checks below look at the parts that must hold for all of them.
        dialogs->answer(mrOk);
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        dialogs->verifyConsumed();
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // The user file of a Unix system normally has a line starting with root: so this text in
        // the message would mean that the entity had been read from disk and shown.
        EXPECT_FALSE(dialogs->messages.back().text.contains(QStringLiteral("root:"))) << c.nome;
        // Said in Portuguese, with the way to go on without the service.
        EXPECT_TRUE(dialogs->messages.back().text.startsWith(
                QStringLiteral("Não foi possível consultar o CEP: ")))
                << c.nome;
        EXPECT_TRUE(dialogs->messages.back().text.contains(QStringLiteral("pelos botões \"+\"")))
                << c.nome;
        // Fragments of English status lines and network errors. Finding one would mean that a raw
        // technical text had been passed on to the user.
        for (const char* ingles :
             {"Internal Server Error", "Bad Request", "timed out", "Operation", "Failure", "Recv"})
            EXPECT_FALSE(dialogs->messages.back().text.contains(QLatin1String(ingles)))
                    << c.nome << ": " << dialogs->messages.back().text.toStdString();
        // A failure differs from an unknown code: here the earlier address stays, there it is
        // cleared.
        EXPECT_EQ(endereco(*f), mostrado) << c.nome;
        EXPECT_TRUE(f->Button1->isEnabled()) << c.nome;
    }
}

// Deleting the last digit and typing it again leaves the same text, so the address must be emptied
// by the edit itself; comparing the code before and after would find no change.
TEST_F(BuscaCEP, EditingTheCepEmptiesTheAddress) {
    respondeSe();
    auto f = dialogo();
    consulta(*f, QStringLiteral("01001000"));
    // Given a value by hand so that the reset to 0 can be seen.
    f->idEstado = SP;
    // Back to the same digits.
    f->medtCEP->setFocus();
    // Moves the cursor to the end without selecting, so that Backspace removes one digit and not
    // the whole code.
    f->medtCEP->end(false);
    QTest::keyClick(f->medtCEP, Qt::Key_Backspace);
    QTest::keyClicks(f->medtCEP, QStringLiteral("0"));
    EXPECT_EQ(f->medtCEP->text(), QStringLiteral("01001-000"));
    EXPECT_EQ(endereco(*f), QStringList(5, QString()));
    EXPECT_EQ(f->idEstado, 0);
}

// The result is mrOk even though nothing was looked up, so a caller cannot take it as proof of an
// address: a key of 0 means that there is none.
TEST_F(BuscaCEP, ConfirmingWithoutALookUpReturnsNoKeys) {
    auto f = dialogo();
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(QList<int>({f->idEstado, f->idCidade, f->idBairro, f->idLogradouro}),
              QList<int>({0, 0, 0, 0}));
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 0);
}

// A user types a CEP and gets a registered address: the missing city,
// district and street are registered once and found again afterwards.
TEST_F(BuscaCEP, ConfirmingRegistersAMissingStreetOnceAndFindsItAfterwards) {
    respondeSe();
    QList<int> chaves;
    // Each pass uses a new dialog, so the second cannot reuse keys held in the first and has to
    // find the rows in the database. The first pass keeps its keys, the second must get the same
    // ones.
    for (int vez = 0; vez < 2; ++vez) {
        auto f = dialogo();
        // Typed with its hyphen this time; it must lead to the same request path as the bare
        // digits.
        consulta(*f, QStringLiteral("01001-000"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        EXPECT_EQ(f->result(), mrOk);
        const QList<int> agora{f->idEstado, f->idCidade, f->idBairro, f->idLogradouro};
        if (vez == 0)
            chaves = agora;
        else
            EXPECT_EQ(agora, chaves);
        EXPECT_EQ(f->edtComplemento->text(), QStringLiteral("lado ímpar"));
    }
    EXPECT_EQ(chaves[0], SP);
    EXPECT_GT(chaves[3], 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 1);
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT nmLogradouro, cdCEP, nmBairro, nmCidade, sgEstado, idBairro, "
                           "idCidade FROM vwEndereco WHERE idLogradouro = :id"),
            [&] {
                // The lambda is called on the spot, which lets the parameters be built inside the
                // call to execute.
                db::Params p;
                p.ParamByName(QStringLiteral("id")).Value = chaves[3];
                return p;
            }());
    // Asserted because the cells below are read without another check that the row exists.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("Praça da Sé"));
    // The table holds the digits alone, 01001000, although the dialog shows and returns the code
    // with a hyphen.
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("01001000"));
    EXPECT_EQ(r.cell(0, 2).toString(), QStringLiteral("Sé"));
    EXPECT_EQ(r.cell(0, 3).toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(r.cell(0, 4).toString(), QStringLiteral("SP"));
    // The view must lead from the street to the same district and city whose keys the dialog
    // returned.
    EXPECT_EQ(r.cell(0, 5).toInt(), chaves[2]);
    EXPECT_EQ(r.cell(0, 6).toInt(), chaves[1]);
}

// The registered names differ in case from the replies: CAMPINAS against Campinas, and Rua Coronel
// Quirino against RUA CORONEL QUIRINO. The matches must ignore case, or duplicates would be
// registered.
TEST_F(BuscaCEP, TheRegistryIsSearchedByTheNamesTheServiceGave) {
    const int campinas = cidade(QStringLiteral("CAMPINAS"));
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    const int cambui = bairro(QStringLiteral("Cambuí"), campinas);
    const int jaguara =
            logradouro(QStringLiteral("Rua Barão de Jaguara"), centro, QStringLiteral("13015001"));
    const int qualquer = logradouro(QStringLiteral("Rua Coronel Quirino"), cambui);
    // The expected keys are in the order state, city, district, street.
    struct Caso {
        const char* nome;
        const char* cep;
        QByteArray resposta;
        QList<int> chaves;
    };
    // A part the reply leaves out keeps the key 0. In the last case the street is found in the
    // city although it belongs to Cambuí, and the district key still stays 0 because the service
    // named none.
    const Caso casos[] = {
            {"a registered street",
             "13015001",
             resposta(QStringLiteral("13015-001"), QStringLiteral("Rua Barão de Jaguara"), {},
                      QStringLiteral("Centro"), QStringLiteral("Campinas"), QStringLiteral("SP")),
             {SP, campinas, centro, jaguara}},
            {"a whole city",
             "13000000",
             resposta(QStringLiteral("13000-000"), {}, {}, {}, QStringLiteral("Campinas"),
                      QStringLiteral("SP")),
             {SP, campinas, 0, 0}},
            {"a street without district",
             "13015002",
             resposta(QStringLiteral("13015-002"), QStringLiteral("RUA CORONEL QUIRINO"), {}, {},
                      QStringLiteral("Campinas"), QStringLiteral("SP")),
             {SP, campinas, 0, qualquer}},
    };
    for (const Caso& c : casos) {
        servico->route("GET", QStringLiteral("/ws/%1/xml/").arg(QLatin1String(c.cep)),
                       xml(c.resposta));
        auto f = dialogo();
        consulta(*f, QLatin1String(c.cep));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        EXPECT_EQ(f->result(), mrOk) << c.nome;
        EXPECT_EQ(QList<int>({f->idEstado, f->idCidade, f->idBairro, f->idLogradouro}), c.chaves)
                << c.nome;
    }
    // Still the two streets and two districts made above: these confirmations found rows and added
    // none.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 2);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgBairro")), 2);
}

// A new street cannot be filed without a district, so when the service names none a district
// called N/D is used and its key is returned. That differs from a street already registered, where
// the district key stays 0.
TEST_F(BuscaCEP, AStreetWithoutDistrictIsFiledUnderND) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    servico->route("GET", QStringLiteral("/ws/13015003/xml/"),
                   xml(resposta(QStringLiteral("13015-003"), QStringLiteral("Rua Nova"), {}, {},
                                QStringLiteral("Campinas"), QStringLiteral("SP"))));
    auto f = dialogo();
    consulta(*f, QStringLiteral("13015003"));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_EQ(f->idCidade, campinas);
    EXPECT_GT(f->idBairro, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmBairro FROM tbgBairro WHERE idBairro = :id"),
                     {{QStringLiteral("id"), f->idBairro}})
                      .toString(),
              QStringLiteral("N/D"));
    // The city was already there, so the new street hangs on it and no second Campinas appears.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 1);
}

// The names come from outside: they are values, whatever they contain.
TEST_F(BuscaCEP, NamesWithQuotesAreOnlyValues) {
    // Pasted into a statement, the quote and parenthesis would end the insert and the DELETE would
    // be read as a command. Bound as a value, the whole text is just a long street name.
    const QString rua = QStringLiteral("Rua D'Ávila'); DELETE FROM tbgEstado; --");
    servico->route("GET", QStringLiteral("/ws/13015004/xml/"),
                   xml(resposta(QStringLiteral("13015-004"), rua, {}, QStringLiteral("Sant'Ana"),
                                QStringLiteral("Pau D'Alho"), QStringLiteral("SP"))));
    auto f = dialogo();
    consulta(*f, QStringLiteral("13015004"));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_GT(f->idLogradouro, 0);
    // The 27 states are the 26 of Brazil and its federal district; a full table shows that the
    // text was not executed.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgEstado")), 27);
    // No condition is needed, as the test database holds just the street registered here. The
    // comparison shows that the name was stored unchanged, quote included.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmLogradouro FROM tbgLogradouro")).toString(), rua);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmCidade FROM tbgCidade")).toString(),
              QStringLiteral("Pau D'Alho"));
}

// The state XX does not exist, so there is nothing to hang a city, district or street on. The user
// is told, the dialog closes with mrOk all the same, and the four keys stay 0.
TEST_F(BuscaCEP, AStreetThatCannotBeRegisteredIsReportedAndTheDialogStillCloses) {
    servico->route("GET", QStringLiteral("/ws/13015005/xml/"),
                   xml(resposta(QStringLiteral("13015-005"), QStringLiteral("Rua Sem Estado"), {},
                                QStringLiteral("Centro"), QStringLiteral("Lugar Nenhum"),
                                QStringLiteral("XX"))));
    auto f = dialogo();
    consulta(*f, QStringLiteral("13015005"));
    dialogs->answer(mrOk, QStringLiteral("O logradouro não pôde ser cadastrado."));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(QList<int>({f->idEstado, f->idCidade, f->idBairro, f->idLogradouro}),
              QList<int>({0, 0, 0, 0}));
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 0);
}

// Built without certificates, this server speaks plain HTTP. Its route would give a good address,
// so the error and the count of 0 show that the dialog refuses the http address before it sends a
// request.
TEST_F(BuscaCEP, TheServiceIsReachedOnlyOverHttps) {
    FakeHttpServer semTls;
    semTls.route(
            "GET", QStringLiteral("/ws/01001000/xml/"),
            xml(resposta(QStringLiteral("01001-000"), QStringLiteral("Praça da Sé"), {},
                         QStringLiteral("Sé"), QStringLiteral("São Paulo"), QStringLiteral("SP"))));
    // Replaces the address SetUp published; it must come before the look-up. TearDown removes the
    // variable whichever value it holds.
    qputenv("IVELO_VIACEPHOST", semTls.baseUrl().toUtf8());
    auto f = dialogo();
    dialogs->answer(mrOk);
    consulta(*f, QStringLiteral("01001000"));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(semTls.requestCount(), 0);
    EXPECT_EQ(endereco(*f), QStringList(5, QString()));
}

TEST_F(BuscaCEP, CitiesTakeTheirMunicipalityCodeFromTheServiceOrTheOfficialList) {
    // Reads the code from the table, so the checks see what was stored and not what a dialog
    // holds. A NULL code turns into 0 with toInt.
    auto codigo = [this](int idCidade) {
        return scalar(QStringLiteral("SELECT cdCidade FROM tbgCidade WHERE idCidade = :c"),
                      {{QStringLiteral("c"), idCidade}});
    };
    // A city the look-up registers takes the service's code.
    respondeSe();
    auto f = dialogo();
    consulta(*f, QStringLiteral("01001-000"));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    // The number is the ibge element that resposta writes into its replies.
    EXPECT_EQ(codigo(f->idCidade).toInt(), 3550308);

    // A city registered without a code takes it at the next look-up; one
    // that has a code keeps it.
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int santos = cidade(QStringLiteral("Santos"));
    // The look-up finds a registered city through its streets.
    logradouro(QStringLiteral("Rua A"), bairro(QStringLiteral("Centro"), campinas));
    logradouro(QStringLiteral("Rua B"), bairro(QStringLiteral("Centro"), santos));
    // Set to NULL outright, so that the case starts without a code whatever the insert left in the
    // column.
    exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = NULL WHERE idCidade = :c"),
         {{QStringLiteral("c"), campinas}});
    exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = 3548500 WHERE idCidade = :c"),
         {{QStringLiteral("c"), santos}});
    // Campinas has no code and takes 3509502 from the reply. Santos holds 3548500, and its reply
    // deliberately brings another number, 3550308, which must not replace it.
    const struct {
        const char* cep;
        const char* cidade;
        const char* ibge;
        int idCidade;
        int esperado;
    } casos[] = {{"13010000", "Campinas", "3509502", campinas, 3509502},
                 {"11010000", "Santos", "3550308", santos, 3548500}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cidade);
        // The street and district are empty, so this is a look-up of a whole city: confirming it
        // touches the city and registers no street.
        QByteArray corpo = resposta(QString(), QString(), QString(), QString(),
                                    QString::fromUtf8(c.cidade), QStringLiteral("SP"));
        // The text searched for must match the line in resposta to the letter, since replace does
        // nothing when it finds no match. Campinas would then receive 3550308 and fail the check.
        corpo.replace("<ibge>3550308</ibge>", QByteArray("<ibge>") + c.ibge + "</ibge>");
        servico->route("GET", QStringLiteral("/ws/%1/xml/").arg(QLatin1String(c.cep)), xml(corpo));
        auto g = dialogo();
        consulta(*g, QLatin1String(c.cep));
        QTest::mouseClick(g->Button2, Qt::LeftButton);
        EXPECT_EQ(g->idCidade, c.idCidade);
        EXPECT_EQ(codigo(c.idCidade).toInt(), c.esperado);
    }

    // A city registered by hand takes the official list's code of its name.
    db::StoredProc sp(&conn(), QStringLiteral("SPItbgCidade2"));
    // The key is an output parameter: it has to be marked before ExecProc and can be read from the
    // same parameter afterwards.
    sp.ParamByName(QStringLiteral("@idCidade")).Direction = db::ParamDirection::Output;
    // In capitals and without accents, as someone might type it; the list must still recognise the
    // city and give 3549904.
    sp.ParamByName(QStringLiteral("@nmCidade")).Value = QStringLiteral("SAO JOSE DOS CAMPOS");
    sp.ParamByName(QStringLiteral("@idEstado")).Value = SP;
    sp.ExecProc();
    EXPECT_EQ(codigo(sp.ParamByName(QStringLiteral("@idCidade")).Value.toInt()).toInt(), 3549904);
}
