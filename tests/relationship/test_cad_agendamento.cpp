// Booking a customer on a service day: the checks before saving, the save
// itself on the server's rules, and the address found by CEP through a fake
// of the postal-code service.
#include "AgendaTest.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"
#include "relationship/agenda/ufrmCadAgendamento.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <functional>

using fakes::FakeHttpServer;
using fakes::FakeResponse;

// Works on one open day, two days ahead. Each test opens the dialog on it, fills the fields as a
// user would, saves, and compares the message, the dialog's result and the stored booking.
class CadAgendamento : public AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        dia = novoDia(unidade, Hoje.addDays(2));
    }
    // An id of 0 opens the dialog for a new booking and any other id for an existing one. Both ids
    // are set before show(), since tests that edit read the loaded fields right after it.
    std::unique_ptr<TfrmCadAgendamento> dialogo(int idAgendamento = 0) {
        auto f = std::make_unique<TfrmCadAgendamento>();
        f->idAgenda = dia;
        f->idAgendamento = idAgendamento;
        f->show();
        return f;
    }
    void grava(TfrmCadAgendamento& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }
    QString ultimaMensagem() const {
        return dialogs->messages.empty() ? QString() : dialogs->messages.back().text;
    }
    // The day that dialogo() opens. A test that needs another day assigns it here before calling
    // dialogo().
    int dia = 0;
};

// The eight checks run in order; each stops the save with its message and
// the focus on the field to correct.
TEST_F(CadAgendamento, TheEightChecksRefuseInOrder) {
    // An existing booking with a street, needed by the eighth case: there the number is cleared on
    // an address that is already complete.
    const int marcada = novaMarcacao(dia, QStringLiteral("JOSE"), {}, {}, rua);
    struct Caso {
        const char* nome;
        int idAgendamento;
        std::function<void(TfrmCadAgendamento&)> preenche;
        QString mensagem;
        QString foco;
    };
    // Name and mobile phone are enough to pass the first and fourth checks, so a case that starts
    // from them fails only on the field it adds.
    const auto valido = [](TfrmCadAgendamento& f) {
        f.edtNome->setText(QStringLiteral("MARIA"));
        f.medtTel1->setText(QStringLiteral("19988887777"));
    };
    const Caso casos[] = {
            {"1 no name", 0,
             [](TfrmCadAgendamento& f) { f.medtTel1->setText(QStringLiteral("19988887777")); },
             QStringLiteral("Campo o 'Nome' é obrigatório!"), QStringLiteral("edtNome")},
            {"2 birth date that is no date", 0,
             [&](TfrmCadAgendamento& f) {
                 valido(f);
                 // 31 February: eight digits that fill the mask but make no date.
                 f.EdtDtNascimento->setText(QStringLiteral("31022000"));
             },
             QStringLiteral("A data de Nascimento digitada é inválida!"),
             QStringLiteral("EdtDtNascimento")},
            {"3 fourteen years old", 0,
             [&](TfrmCadAgendamento& f) {
                 valido(f);
                 // Exactly fourteen today. It is a real date, so it passes the second check and is
                 // stopped by the age; the test of minimal bookings shows that fifteen is
                 // accepted.
                 f.EdtDtNascimento->setText(
                         Hoje.addYears(-14).toString(QStringLiteral("ddMMyyyy")));
             },
             QStringLiteral("Verifique a data de nascimento!"), QStringLiteral("EdtDtNascimento")},
            {"4 neither CPF nor phone", 0,
             [](TfrmCadAgendamento& f) { f.edtNome->setText(QStringLiteral("MARIA")); },
             QStringLiteral("Informe ao menos um dado de identificação (CPF / Telefone)!"),
             QStringLiteral("edtCPF")},
            {"5 CPF with a wrong check digit", 0,
             [&](TfrmCadAgendamento& f) {
                 valido(f);
                 // The first nine digits, 123456789, call for the check digits 09, so the ending
                 // 00 is wrong.
                 f.edtCPF->setText(QStringLiteral("12345678900"));
             },
             QStringLiteral("CPF inválido!"), QStringLiteral("edtCPF")},
            {"6 incomplete CEP", 0,
             [&](TfrmCadAgendamento& f) {
                 valido(f);
                 // Four of the eight digits. An empty CEP is accepted, but one that was begun has
                 // to be complete.
                 f.medtCEP->setText(QStringLiteral("1301"));
             },
             QStringLiteral("Verifique o CEP informado!"), QStringLiteral("medtCEP")},
            {"7 CEP without a street", 0,
             [&](TfrmCadAgendamento& f) {
                 valido(f);
                 // All eight digits are there, but the look-up button is not pressed and no street
                 // is chosen.
                 f.medtCEP->setText(QStringLiteral("13015001"));
             },
             QStringLiteral("Informe o endereço!"), QStringLiteral("cmbLogradouro")},
            {"8 street without a number", marcada,
             [](TfrmCadAgendamento& f) { f.edtNumero->clear(); },
             QStringLiteral("Informe o número da residência!"), QStringLiteral("edtNumero")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Counted again in each round, before the dialog opens, so the check at the end compares
        // only what this save did.
        const int antes = contaLinhas(QStringLiteral("comAgendamento"));
        auto f = dialogo(c.idAgendamento);
        c.preenche(*f);
        grava(*f);
        EXPECT_EQ(ultimaMensagem(), c.mensagem);
        // Stops the test before the next line would read the name of a widget that is not there.
        ASSERT_NE(f->focusWidget(), nullptr);
        EXPECT_EQ(f->focusWidget()->objectName(), c.foco);
        // The dialog must stay unfinished after a refusal, so that the user can correct the field.
        EXPECT_EQ(f->result(), 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("comAgendamento")), antes);
    }
}

TEST_F(CadAgendamento, ARefusedCpfIsCleared) {
    auto f = dialogo();
    f->edtNome->setText(QStringLiteral("MARIA"));
    // Eleven equal digits satisfy the check-digit sums (both come out as 1 here), so this number
    // has to be refused by a rule of its own.
    f->edtCPF->setText(QStringLiteral("11111111111"));
    grava(*f);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("CPF inválido!"));
    // RetornaNumeros drops the mask's punctuation, so only leftover digits would make this fail.
    EXPECT_TRUE(TGeral::RetornaNumeros(ui::maskText(f->edtCPF)).isEmpty());
}

// What is enough to book: a phone alone, a valid CPF alone, 15 years of age.
TEST_F(CadAgendamento, AMinimalBookingSaves) {
    struct Caso {
        const char* nome;
        QString cpf, celular, nascimento;
    };
    // The fields a case leaves empty are set to an empty text, so each round saves with exactly
    // the data listed. The last one is exactly fifteen today, the youngest age accepted.
    const Caso casos[] = {
            {"phone only", {}, QStringLiteral("19988887777"), {}},
            {"valid CPF only", cpf(123), {}, {}},
            {"fifteen years old",
             cpf(124),
             {},
             Hoje.addYears(-15).toString(QStringLiteral("ddMMyyyy"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = dialogo();
        f->edtNome->setText(QStringLiteral("MARIA"));
        f->edtCPF->setText(c.cpf);
        f->medtTel1->setText(c.celular);
        f->EdtDtNascimento->setText(c.nascimento);
        grava(*f);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Registro Salvo com sucesso!"));
        EXPECT_EQ(f->result(), mrOk);
    }
    // One row for each round: every save made a new booking and none replaced the one before.
    EXPECT_EQ(contaLinhas(QStringLiteral("comAgendamento")), 3);
}

TEST_F(CadAgendamento, ANewBookingKeepsWhatWasTypedAndWhoBookedIt) {
    const int funcionario =
            novoFuncionario(QStringLiteral("CARLOS REPRESENTANTE"), QStringLiteral("PROMOTOR"));
    auto f = dialogo();
    f->edtNome->setText(QStringLiteral("MARIA DA SILVA"));
    f->cmbGenero->setCurrentIndex(1);
    f->EdtDtNascimento->setText(QStringLiteral("15011990"));
    f->edtCPF->setText(cpf(55));
    f->medtTelFixo->setText(QStringLiteral("1932324444"));
    f->edtContratoZorvi->setText(QStringLiteral("4321"));
    // Plays the employee search: it checks that the employee is in the list, sets the chosen key
    // and returns mrOk as a selection would. It must be registered before the button's handler is
    // called below.
    dialogs->onModal(QStringLiteral("TfrmLocalizaFuncionarioZorvi"), [funcionario](QDialog& d) {
        auto& l = static_cast<TfrmLocalizaFuncionarioZorvi&>(d);
        l.show();
        EXPECT_TRUE(l.QRY->Locate(QStringLiteral("idFuncionario"), funcionario));
        l.ChaveID = funcionario;
        return int(mrOk);
    });
    f->bedtVendedorZorviRightButtonClick();
    EXPECT_EQ(f->bedtVendedorZorvi->text(), QStringLiteral("CARLOS REPRESENTANTE"));
    grava(*f);
    ASSERT_EQ(f->result(), mrOk);
    const int id = scalar(QStringLiteral("SELECT MAX(idAgendamento) FROM comAgendamento")).toInt();
    // cpf() gives digits only, so this also shows that the mask's punctuation is not stored. The
    // same holds for the phone below.
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("cdCPF"),
                    QStringLiteral("idAgendamento"), id)
                      .toString(),
              cpf(55));
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("cdTelefoneFixo"),
                    QStringLiteral("idAgendamento"), id)
                      .toString(),
              QStringLiteral("1932324444"));
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("idRepresentanteZorvi"),
                    QStringLiteral("idAgendamento"), id)
                      .toInt(),
              funcionario);
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("cdContratoZorvi"),
                    QStringLiteral("idAgendamento"), id)
                      .toInt(),
              4321);
    // The second entry of the gender list, index 1, is stored as 0 in this column.
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("flMasculino"),
                    QStringLiteral("idAgendamento"), id)
                      .toInt(),
              0);
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("idUsuario"),
                    QStringLiteral("idAgendamento"), id)
                      .toInt(),
              Local->idUsuario);
}

// Cancelled days and days already over (by the server's clock, not the
// login's) take no booking.
TEST_F(CadAgendamento, ClosedDaysRefuseBookings) {
    struct Caso {
        const char* nome;
        QDate dia;
        bool cancelado;
        QDateTime servidor;
        bool aceita;
    };
    // In the last case the booked day is still Hoje, but the server is at 00:30 of the following
    // day, so it has been over for half an hour. The first case has the same day with the usual
    // clock and is accepted.
    const Caso casos[] = {
            {"today", Hoje, false, Agora, true},
            {"yesterday, logged in yesterday, after midnight", Hoje.addDays(-1), false, Agora,
             false},
            {"future cancelled", Hoje.addDays(3), true, Agora, false},
            {"today, server already past midnight", Hoje, false,
             QDateTime(Hoje.addDays(1), QTime(0, 30)), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The clock is moved before the dialog is created, and each round sets its own, so no case
        // inherits the time of the one before.
        setClock(c.servidor);
        // Replaces the fixture's day, so that dialogo() opens on this case's date.
        dia = novoDia(unidade, c.dia, c.cancelado);
        auto f = dialogo();
        f->edtNome->setText(QStringLiteral("MARIA"));
        f->medtTel1->setText(QStringLiteral("19988887777"));
        grava(*f);
        EXPECT_EQ(f->result() == mrOk, c.aceita) << ultimaMensagem().toStdString();
        if (!c.aceita) {
            EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível marcar nesta data!"));
        }
    }
}

TEST_F(CadAgendamento, EditingLoadsTheBookingAndSavesTheFullComplement) {
    const int funcionario =
            novoFuncionario(QStringLiteral("ANA PROMOTORA"), QStringLiteral("PROMOTOR"));
    const int id =
            novaMarcacao(dia, QStringLiteral("JOSE DOS SANTOS"), cpf(77), {}, rua, funcionario);
    // A booking without CPF, street or employee, opened at the end to check that missing values
    // load as empty fields.
    const int semNada = novaMarcacao(dia, QStringLiteral("SEM ENDERECO"));
    {
        auto f = dialogo(id);
        EXPECT_EQ(f->edtLocal->text(), QStringLiteral("LOJA AGENDA | UNIDADE CENTRO"));
        EXPECT_EQ(f->bedtVendedorZorvi->text(), QStringLiteral("ANA PROMOTORA"));
        EXPECT_EQ(f->edtNome->text(), QStringLiteral("JOSE DOS SANTOS"));
        EXPECT_EQ(TGeral::RetornaNumeros(ui::maskText(f->edtCPF)), cpf(77));
        EXPECT_EQ(f->cmbGenero->currentText(), QStringLiteral("FEMININO"));
        EXPECT_EQ(TGeral::ChaveComboBox(f->cmbLogradouro), rua);
        EXPECT_EQ(f->edtCidade->text(), QStringLiteral("CAMPINAS, SP"));
        EXPECT_EQ(f->edtNumero->text(), QStringLiteral("120"));
        // The street of a loaded address is locked, just as after a look-up by CEP.
        EXPECT_FALSE(f->cmbLogradouro->isEnabled());
        // The complement holds what the column holds, on an edit as on a booking.
        const QString complemento(200, QLatin1Char('C'));
        // Long enough to show a cut: the stored text is compared with all 200 characters.
        f->edtComplemento->setText(complemento);
        grava(*f);
        ASSERT_EQ(f->result(), mrOk);
        EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("dsComplemento"),
                        QStringLiteral("idAgendamento"), id)
                          .toString(),
                  complemento);
    }
    // The first dialog was closed with its block, so nothing it loaded can reach this one.
    auto g = dialogo(semNada);
    EXPECT_EQ(g->edtNome->text(), QStringLiteral("SEM ENDERECO"));
    EXPECT_TRUE(g->bedtVendedorZorvi->text().isEmpty());
    EXPECT_EQ(TGeral::ChaveComboBox(g->cmbLogradouro), 0);
}

TEST_F(CadAgendamento, ABookingWithASaleCannotBeChanged) {
    const int cliente = pessoaFisica(QStringLiteral("CLIENTE"), cpf(9));
    const int venda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, "
                                            "idLoja) VALUES (99, :d, :p, :l) RETURNING idVenda"),
                             {{QStringLiteral("d"), Agora},
                              {QStringLiteral("p"), cliente},
                              {QStringLiteral("l"), loja}})
                              .toInt();
    // The sale's id on the booking is what closes it to changes. The day itself is open, so the
    // refusal cannot come from the date.
    const int id = novaMarcacao(dia, QStringLiteral("JOSE"), {}, venda);
    auto f = dialogo(id);
    f->edtNome->setText(QStringLiteral("OUTRO NOME"));
    grava(*f);
    EXPECT_NE(f->result(), mrOk);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Registro selecionado Já foi Gerado Venda!"));
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("nmPessoa"),
                    QStringLiteral("idAgendamento"), id)
                      .toString(),
              QStringLiteral("JOSE"));
}

// ------------------------------------------------------------ CEP look-up

namespace {

// Builds a reply in the form the postal-code service sends. State and city code are fixed, so it
// suits only places in Campinas. Names are escaped to keep the XML well formed, and the four
// values go into a single arg() call, so a percent sign in one of them is not taken for a
// placeholder.
QByteArray resposta(const QString& cep, const QString& logradouro, const QString& bairro,
                    const QString& localidade) {
    return QStringLiteral("<?xml version=\"1.0\" "
                          "encoding=\"UTF-8\"?>\n<xmlcep><cep>%1</cep><logradouro>%2</logradouro>"
                          "<complemento></complemento><bairro>%3</bairro><localidade>%4</"
                          "localidade><uf>SP</uf>"
                          "<ibge>3509502</ibge></xmlcep>")
            .arg(cep, logradouro.toHtmlEscaped(), bairro.toHtmlEscaped(),
                 localidade.toHtmlEscaped())
            .toUtf8();
}

FakeResponse xml(const QByteArray& corpo) {
    return FakeResponse::text(corpo).header("Content-Type", "application/xml");
}

} // namespace

// Adds a local HTTPS server in the place of the postal-code service. A test first sets the reply
// for a CEP with route(), then calls consulta(), and checks the dialog and the street table.
class CadAgendamentoCEP : public CadAgendamento {
protected:
    void SetUp() override {
        CadAgendamento::SetUp();
        if (HasFatalFailure()) return;
        // The fake server needs the test certificate. Failing here tells a setup problem apart
        // from a failed look-up.
        ASSERT_TRUE(TestCertificates::instance().ok())
                << TestCertificates::instance().error.toStdString();
        servico = std::make_unique<FakeHttpServer>(TestCertificates::instance());
        ASSERT_TRUE(servico->listening()) << servico->error().toStdString();
        // Points the look-up at the fake server. The variable belongs to the whole process, so
        // TearDown has to remove it or later tests would call a server that no longer exists.
        qputenv("IVELO_VIACEPHOST", servico->baseUrl().toUtf8());
    }
    void TearDown() override {
        qunsetenv("IVELO_VIACEPHOST");
        // Dialogs created in the test body are destroyed before TearDown runs, so none of them is
        // still using the server here.
        servico.reset();
        CadAgendamento::TearDown();
    }
    // Opens a new booking, types the CEP and presses the look-up button. The options are set
    // before the click because the request starts there. A timeoutMs of 0 keeps the dialog's own
    // limit. Tests read the address as soon as this returns.
    std::unique_ptr<TfrmCadAgendamento> consulta(const QString& cep, int timeoutMs = 0) {
        auto f = dialogo();
        f->OpcoesConsulta.extraCaFile = TestCertificates::instance().caFile;
        if (timeoutMs > 0) f->OpcoesConsulta.timeoutMs = timeoutMs;
        f->medtCEP->setText(cep);
        QTest::mouseClick(f->spbCEP, Qt::LeftButton);
        return f;
    }
    int ruas(const QString& nome) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgLogradouro WHERE nmLogradouro = :n"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }
    std::unique_ptr<FakeHttpServer> servico;
};

// A street of the same name, registered earlier with another CEP, is not
// the street of this CEP: the CEP decides before the names.
TEST_F(CadAgendamentoCEP, AKnownCepFindsTheStreetOfThatCep) {
    // Same street name and district as the fixture's street, but another CEP. Matching by name
    // alone could pick either of the two.
    const int outra =
            logradouro(QStringLiteral("Rua Barão de Jaguara"), centro, QStringLiteral("13025000"));
    servico->route("GET", QStringLiteral("/ws/13025000/xml/"),
                   xml(resposta(QStringLiteral("13025-000"), QStringLiteral("Rua Barão de Jaguara"),
                                QStringLiteral("Centro"), QStringLiteral("Campinas"))));
    auto f = consulta(QStringLiteral("13025000"));
    EXPECT_TRUE(dialogs->messages.empty()) << ultimaMensagem().toStdString();
    EXPECT_EQ(f->Endereco.idLogradouro, outra);
    EXPECT_EQ(TGeral::ChaveComboBox(f->cmbLogradouro), outra);
    EXPECT_EQ(TGeral::ChaveComboBox(f->cmbBairro), centro);
    EXPECT_EQ(TGeral::RetornaNumeros(ui::maskText(f->medtCEP)), QStringLiteral("13025000"));
    EXPECT_EQ(f->edtCidade->text(), QStringLiteral("CAMPINAS, SP"));
    EXPECT_FALSE(f->cmbBairro->isEnabled());
    EXPECT_FALSE(f->cmbLogradouro->isEnabled());
    // The two streets that existed before, so the look-up registered no third one.
    EXPECT_EQ(ruas(QStringLiteral("Rua Barão de Jaguara")), 2);
}

TEST_F(CadAgendamentoCEP, AStreetTheRegistryLacksIsRegisteredOnce) {
    servico->route("GET", QStringLiteral("/ws/13015002/xml/"),
                   xml(resposta(QStringLiteral("13015-002"), QStringLiteral("Rua Nova d'Oeste"),
                                QStringLiteral("Centro"), QStringLiteral("Campinas"))));
    auto f = consulta(QStringLiteral("13015002"));
    ASSERT_GT(f->Endereco.idLogradouro, 0);
    // The district came back by name and was matched to the registered one, not added again.
    EXPECT_EQ(f->Endereco.idBairro, centro);
    EXPECT_EQ(ruas(QStringLiteral("Rua Nova d'Oeste")), 1);
    EXPECT_FALSE(f->cmbLogradouro->isEnabled());
    // A second look-up of the same CEP has to find the street registered by the first, with the
    // count staying at 1. The apostrophe in the name must survive both the write and the search.
    QTest::mouseClick(f->spbCEP, Qt::LeftButton);
    EXPECT_EQ(ruas(QStringLiteral("Rua Nova d'Oeste")), 1);
    f->edtNome->setText(QStringLiteral("MARIA"));
    f->medtTel1->setText(QStringLiteral("19988887777"));
    // A booking with a street needs a number. The save then shows that the street just registered
    // can be used.
    f->edtNumero->setText(QStringLiteral("10"));
    grava(*f);
    EXPECT_EQ(f->result(), mrOk);
}

// A CEP of a whole city has no street: the city is shown and the district
// and street are left to choose.
TEST_F(CadAgendamentoCEP, ACityWideCepLeavesTheStreetOpen) {
    servico->route("GET", QStringLiteral("/ws/13000000/xml/"),
                   xml(resposta(QStringLiteral("13000-000"), {}, {}, QStringLiteral("Campinas"))));
    const int antes = contaLinhas(QStringLiteral("tbgLogradouro"));
    auto f = consulta(QStringLiteral("13000000"));
    EXPECT_EQ(f->edtCidade->text(), QStringLiteral("CAMPINAS, SP"));
    // No street id is set, and the count at the end shows that the empty name was not registered
    // as a street.
    EXPECT_EQ(f->Endereco.idLogradouro, 0);
    EXPECT_TRUE(f->cmbBairro->isEnabled());
    EXPECT_TRUE(f->cmbLogradouro->isEnabled());
    EXPECT_EQ(f->cmbBairro->count(), 2); // "- BAIRROS -" and Centro
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), antes);
}

TEST_F(CadAgendamentoCEP, FailedLookUpsAreReportedAndChangeNothing) {
    struct Caso {
        const char* nome;
        QString cep;
        FakeResponse resposta;
        QString mensagem;
    };
    FakeResponse lento = xml(resposta(QStringLiteral("13015-001"), QStringLiteral("X"), {},
                                      QStringLiteral("Campinas")));
    // Six times the 500 ms limit passed to consulta() below, so the reply comes too late.
    lento.delayMs = 3000;
    // Only the first case is a proper answer, saying that the CEP does not exist, and it has its
    // own message. A reply cut before its last bracket, one that declares an external entity and
    // one that comes late all end in the general failure message.
    const Caso casos[] = {
            {"unknown CEP", QStringLiteral("13015003"),
             xml("<?xml version=\"1.0\"?><xmlcep><erro>true</erro></xmlcep>"),
             QStringLiteral("Nenhum endereço encontrado, verifique o CEP e tente novamente!")},
            {"malformed reply", QStringLiteral("13015004"),
             FakeResponse::text("<html><body>manutenção</body></html"),
             QStringLiteral("Não foi possível consultar o CEP")},
            {"entity in the reply", QStringLiteral("13015005"),
             xml("<?xml version=\"1.0\"?><!DOCTYPE xmlcep [<!ENTITY x SYSTEM "
                 "\"file:///etc/passwd\">]>"
                 "<xmlcep><cep>&x;</cep><logradouro>&x;</logradouro><localidade>A</"
                 "localidade><uf>SP</uf></xmlcep>"),
             QStringLiteral("Não foi possível consultar o CEP")},
            {"time-out", QStringLiteral("13015006"), lento,
             QStringLiteral("Não foi possível consultar o CEP")},
    };
    const int antes = contaLinhas(QStringLiteral("tbgLogradouro"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servico->route("GET", QStringLiteral("/ws/%1/xml/").arg(c.cep), c.resposta);
        auto f = consulta(c.cep, 500);
        // Compares only the beginning, so the message may go on with details of the failure.
        EXPECT_TRUE(ultimaMensagem().startsWith(c.mensagem)) << ultimaMensagem().toStdString();
        EXPECT_EQ(f->Endereco.idLogradouro, 0);
        EXPECT_TRUE(f->edtCidade->text().isEmpty());
        // The button must be usable again after a failure, or the user could not retry.
        EXPECT_TRUE(f->spbCEP->isEnabled());
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), antes);
}

// Changing a looked-up CEP into an invalid one clears what it found and
// opens district and street again.
TEST_F(CadAgendamentoCEP, EditingTheCepUnlocksTheAddress) {
    servico->route("GET", QStringLiteral("/ws/13015001/xml/"),
                   xml(resposta(QStringLiteral("13015-001"), QStringLiteral("Rua Barão de Jaguara"),
                                QStringLiteral("Centro"), QStringLiteral("Campinas"))));
    auto f = consulta(QStringLiteral("13015001"));
    f->edtNumero->setText(QStringLiteral("5"));
    ASSERT_FALSE(f->cmbLogradouro->isEnabled());
    // One digit less, seven of eight. No button is pressed: the change of text alone has to undo
    // the look-up.
    f->medtCEP->setText(QStringLiteral("1301500"));
    EXPECT_TRUE(f->edtCidade->text().isEmpty());
    // The number was typed by hand, but it belonged to the street that is no longer chosen, so it
    // goes as well.
    EXPECT_TRUE(f->edtNumero->text().isEmpty());
    EXPECT_TRUE(f->cmbBairro->isEnabled());
    EXPECT_TRUE(f->cmbLogradouro->isEnabled());
    EXPECT_EQ(TGeral::ChaveComboBox(f->cmbLogradouro), 0);
}
