// "Gerar Venda": a served booking becomes a sale the sale entry opens like
// any other, with the customer confirmed first and the CPF kept only with
// the sale.
#include "AgendaTest.h"
#include "relationship/agenda/GeraVendaAgendamento.h"
#include "relationship/agenda/ufrmAgendaAtendimento.h"
#include "relationship/agenda/ufrmConfirmaDadosCliente.h"
#include "relationship/agenda/ufrmSelecionaPessoa.h"
#include "platform/ui/EditMask.h"
#include "sales/VendaCliente.h"
#include "sales/ufrmVendaProdutos.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

namespace {
// Presses "Gerar Venda" on the agenda screen and follows the booking into the sale, customer and
// booking tables, and once into the sale entry form. Two modal dialogs open inside that click, one
// to pick the person and one to confirm the data, so their handlers have to be registered before
// it. The fixture prepares one day with one booking, and the tests differ in what is registered,
// typed or cancelled on the way. Two tests also call the writing function directly, to show that
// its refusals don't depend on the screen.
const QList<int> Operacoes{100000121, 100000138, 100000098};
}

// The booking is made for LUCIA FERREIRA with cpf(301). In the tests cpf(301) is thus the
// booking's own CPF, and cpf(999) is one typed over it.
class VendaAgendamento : public AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        logaAgenda(Operacoes);
        // Messages nobody queued an answer for are allowed here; the tests read them afterwards
        // with ultimaMensagem.
        dialogs->allowUnscriptedMessages = true;
        // The shop takes sales dated up to three days back (today's too).
        exec(QStringLiteral("UPDATE tbgLoja SET QtdDiasRetroativoVenda = 3 WHERE idLoja = :l"),
             {{QStringLiteral("l"), loja}});
        representante =
                novoFuncionario(QStringLiteral("PAULO PROMOTOR"), QStringLiteral("PROMOTOR"));
        dia = novoDia(unidade, Hoje);
        marcacao = novaMarcacao(dia, QStringLiteral("LUCIA FERREIRA"), cpf(301), {}, rua,
                                representante);
        exec(QStringLiteral("UPDATE comAgendamento SET nmFavorecido = 'NETO DA LUCIA', "
                            "dsComplemento = 'CASA 2' WHERE idAgendamento = :a"),
             {{QStringLiteral("a"), marcacao}});
    }
    // Brings the screen to the point where "Gerar Venda" can be pressed. The order matters: the
    // day is selected and opened first, and only then can its booking be selected. EXPECT is used
    // because ASSERT can't be used in a function that returns a value.
    std::unique_ptr<TfrmAgendaAtendimento> tela() {
        auto f = std::make_unique<TfrmAgendaAtendimento>();
        f->show();
        EXPECT_TRUE(seleciona(f->lsvAgenda, dia));
        f->lsvAgendaDblClick();
        EXPECT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
        return f;
    }
    // The pick dialog kept on its first row (or on the typed CPF) and confirmed.
    void escolhePessoa(const QString& cpfDigitado = {}) {
        // The handler runs later, inside the click on "Gerar Venda", when this function has
        // already returned. It therefore holds its own copy of the CPF and not a reference to the
        // parameter.
        dialogs->onModal(QStringLiteral("frmSelecionaPessoa"), [cpfDigitado, this](QDialog& d) {
            auto& p = static_cast<TfrmSelecionaPessoa&>(d);
            p.show();
            // Without a typed CPF the dialog is confirmed just as it opened. With one, the search
            // button is pressed first, so the typed CPF is looked up before the confirmation.
            if (!cpfDigitado.isEmpty()) {
                p.edtCPF->setText(cpfDigitado);
                QTest::mouseClick(p.Button1, Qt::LeftButton);
            }
            dialogs->answer(mrYes, QStringLiteral("ATENÇÃO!"));
            QTest::mouseClick(p.Button2, Qt::LeftButton);
            return p.result();
        });
    }
    // Registers what happens when the confirmation opens: ajusta edits the fields first, then one
    // of the two buttons is pressed. Both arguments are copied into the handler, since it outlives
    // this call.
    void confirma(const std::function<void(TfrmConfirmaDadosCliente&)>& ajusta,
                  bool cancela = false) {
        dialogs->onModal(QStringLiteral("frmConfirmaDadosCliente"), [ajusta, cancela](QDialog& d) {
            auto& c = static_cast<TfrmConfirmaDadosCliente&>(d);
            c.show();
            ajusta(c);
            QTest::mouseClick(cancela ? c.btnCancelar : c.btnConfirmar, Qt::LeftButton);
            return c.result();
        });
    }
    // The digits are day, month and year: 15011980 is 15 January 1980. A customer not registered
    // yet has no birth date, and the confirmation refuses an empty one.
    static void comNascimento(TfrmConfirmaDadosCliente& c) {
        c.EdtDtNascimento->setText(QStringLiteral("15011980"));
    }
    // Gives the QVariant itself, so that a booking without a sale shows as null and isn't confused
    // with a key of 0.
    QVariant vendaDaMarcacao() {
        return campo(QStringLiteral("comAgendamento"), QStringLiteral("idVenda"),
                     QStringLiteral("idAgendamento"), marcacao);
    }
    // Gives an empty text when there was no message, because back() must not be called on an empty
    // list. Assertions print it to tell why no sale came out.
    QString ultimaMensagem() const {
        return dialogs->messages.empty() ? QString() : dialogs->messages.back().text;
    }
    // Goes straight to the function that writes the sale, without screen or dialogs, so a refusal
    // seen through it comes from that function.
    TVendaAgendamento GravaVendaAgendamentoTeste(const TfrmConfirmaDadosCliente::TDados& d) {
        return GravaVendaAgendamento(conn(), marcacao, 0, d, false, rua, QStringLiteral("10"), {});
    }
    int representante = 0, dia = 0, marcacao = 0;
};

TEST_F(VendaAgendamento, ABookingBecomesASaleTheSaleEntryOpens) {
    auto f = tela();
    escolhePessoa();
    confirma(comNascimento);
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    const QVariant venda = vendaDaMarcacao();
    // Everything below needs the sale's key, so the test stops here if the booking has none and
    // prints the last message shown.
    ASSERT_FALSE(venda.isNull()) << ultimaMensagem().toStdString();
    const QVariant codigo = campo(QStringLiteral("tbgVenda"), QStringLiteral("cdVenda"),
                                  QStringLiteral("idVenda"), venda.toInt());
    // The message gives the sale's code, cdVenda, and not the key idVenda stored in the booking.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Venda gerada com sucesso!\r\rO código gerado é: ") +
                                        codigo.toString());

    // What the sale holds: the day's store and unit, the booking's shop
    // representative as seller, its partner representative and beneficiary,
    // and a customer registered from the confirmed data and the booking's address.
    const auto daVenda = [&](const char* c) {
        return campo(QStringLiteral("tbgVenda"), QLatin1String(c), QStringLiteral("idVenda"),
                     venda.toInt());
    };
    EXPECT_EQ(daVenda("idLoja").toInt(), loja);
    EXPECT_EQ(daVenda("idUnidade").toInt(), unidade);
    EXPECT_EQ(daVenda("idVendedor").toInt(), Local->idUsuario);
    EXPECT_EQ(daVenda("idVendedorZorvi").toInt(), representante);
    EXPECT_EQ(daVenda("nmFavorecido").toString(), QStringLiteral("NETO DA LUCIA"));
    EXPECT_EQ(daVenda("idStatusFinanceiro").toInt(), 1);
    // Nobody was registered with this CPF beforehand, so the person found here was created along
    // with the sale.
    const int cliente = daVenda("idPessoa").toInt();
    EXPECT_EQ(campo(QStringLiteral("tbgPessoaFisica"), QStringLiteral("cdCPF"),
                    QStringLiteral("idPessoa"), cliente)
                      .toString(),
              cpf(301));
    EXPECT_EQ(campo(QStringLiteral("tbgPessoa"), QStringLiteral("idLogradouro"),
                    QStringLiteral("idPessoa"), cliente)
                      .toInt(),
              rua);
    EXPECT_EQ(campo(QStringLiteral("tbgPessoa"), QStringLiteral("dsComplemento"),
                    QStringLiteral("idPessoa"), cliente)
                      .toString(),
              QStringLiteral("CASA 2"));
    EXPECT_EQ(campo(QStringLiteral("tbgPessoa"), QStringLiteral("nmPessoa"),
                    QStringLiteral("idPessoa"), cliente)
                      .toString(),
              QStringLiteral("LUCIA FERREIRA"));
    // Selects the booking again so that currentItem() is its row when the code and the colour are
    // read.
    ASSERT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
    EXPECT_EQ(f->lsvAgendamentos->currentItem()->text(1), codigo.toString());
    EXPECT_EQ(f->lsvAgendamentos->currentItem()->foreground(0).color(), QColor(Qt::darkGreen));

    TfrmVendaProdutos v;
    v.show();
    // The sale entry form has its own query, so finding the key there shows that the sale appears
    // among its records.
    ASSERT_TRUE(v.QRY->Locate(QStringLiteral("idVenda"), venda));
    v.PGC->setCurrentWidget(v.tbsDados);
    EXPECT_EQ(TGeral::ChaveComboBox(v.cmbVendedor), Local->idUsuario);
    EXPECT_EQ(TGeral::ChaveComboBox(v.cmbUnidade), unidade);
    // The field's text carries the mask's punctuation, so it is reduced to digits before the
    // comparison.
    EXPECT_EQ(TGeral::RetornaNumeros(ui::maskText(v.pgcCliente->edtCPF)), cpf(301));

    // Closed for change from now on.
    ASSERT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A venda para este agendamento já foi gerada!"));
}

// A registered person found by the CPF is the customer; no one new is registered.
TEST_F(VendaAgendamento, ARegisteredPersonIsTheCustomer) {
    // Same CPF as the booking but another name, so the name shown in the confirmation tells which
    // record it came from.
    const int pessoa =
            pessoaFisica(QStringLiteral("LUCIA F. REGISTRADA"), cpf(301), QDate(1970, 2, 2));
    // Counted after the person is registered, so an equal count at the end means that generating
    // the sale added nobody.
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    // The confirmation demands a phone. With this number and the birth date above the record is
    // complete, and the handler only has to read the name.
    exec(QStringLiteral("UPDATE tbgPessoa SET cdTelefoneC1 = '19911112222' WHERE idPessoa = :p"),
         {{QStringLiteral("p"), pessoa}});
    auto f = tela();
    escolhePessoa();
    QString nomeConfirmado;
    confirma([&](TfrmConfirmaDadosCliente& c) { nomeConfirmado = c.edtNome->text(); });
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    const QVariant venda = vendaDaMarcacao();
    ASSERT_FALSE(venda.isNull()) << ultimaMensagem().toStdString();
    EXPECT_EQ(nomeConfirmado, QStringLiteral("LUCIA F. REGISTRADA"));
    EXPECT_EQ(campo(QStringLiteral("tbgVenda"), QStringLiteral("idPessoa"),
                    QStringLiteral("idVenda"), venda.toInt())
                      .toInt(),
              pessoa);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);
}

// A CPF typed over the one searched and saved without "Pesquisar" is the one
// used: the person found for the earlier CPF is not taken for it.
TEST_F(VendaAgendamento, TheTypedCpfIsSearchedBeforeItIsUsed) {
    const int registrada =
            pessoaFisica(QStringLiteral("LUCIA F. REGISTRADA"), cpf(301), QDate(1970, 2, 2));
    auto f = tela();
    QString pergunta;
    // Written out instead of using escolhePessoa, because that helper always presses the search
    // button after typing.
    dialogs->onModal(QStringLiteral("frmSelecionaPessoa"), [&, this](QDialog& d) {
        auto& p = static_cast<TfrmSelecionaPessoa&>(d);
        p.show();
        EXPECT_EQ(p.idPessoa(), registrada) << "the booking's CPF is searched on opening";
        p.edtCPF->setText(cpf(999));
        dialogs->answer(mrYes, QStringLiteral("ATENÇÃO!"));
        QTest::mouseClick(p.Button2, Qt::LeftButton);
        // Kept right here, since messages shown later in the same click would take its place as
        // the last one.
        pergunta = ultimaMensagem();
        return p.result();
    });
    QString cpfConfirmado;
    confirma([&](TfrmConfirmaDadosCliente& c) {
        cpfConfirmado = TGeral::RetornaNumeros(ui::maskText(c.edtCPF));
        // cpf(999) belongs to nobody registered, so the birth date has to be typed.
        comNascimento(c);
    });
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    EXPECT_EQ(pergunta, QStringLiteral("ATENÇÃO!\r\rGostaria de utilizar o CPF informado ?"));
    EXPECT_EQ(cpfConfirmado, cpf(999));
    const QVariant venda = vendaDaMarcacao();
    ASSERT_FALSE(venda.isNull()) << ultimaMensagem().toStdString();
    EXPECT_NE(campo(QStringLiteral("tbgVenda"), QStringLiteral("idPessoa"),
                    QStringLiteral("idVenda"), venda.toInt())
                      .toInt(),
              registrada);
}

// The CPF typed in the pick dialog is stored only with the sale: cancelling
// the confirmation leaves the booking as it was.
TEST_F(VendaAgendamento, CancellingTheConfirmationStoresNothing) {
    auto f = tela();
    escolhePessoa(cpf(999));
    // Changes no field and presses cancel, after the pick dialog has already accepted cpf(999).
    confirma([](TfrmConfirmaDadosCliente&) {}, true);
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(),
              QStringLiteral("Necessário Confimar os Dados do Cliente P/ Gerar a Venda"));
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("cdCPF"),
                    QStringLiteral("idAgendamento"), marcacao)
                      .toString(),
              cpf(301));
    EXPECT_TRUE(vendaDaMarcacao().isNull());
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), 0);

    // Repeats the same choice and confirms it this time, so the confirmation is the only
    // difference: now the booking takes cpf(999) together with its sale. The handlers are
    // registered again for the second click.
    escolhePessoa(cpf(999));
    confirma(comNascimento);
    ASSERT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    ASSERT_FALSE(vendaDaMarcacao().isNull()) << ultimaMensagem().toStdString();
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("cdCPF"),
                    QStringLiteral("idAgendamento"), marcacao)
                      .toString(),
              cpf(999));
}

TEST_F(VendaAgendamento, ACancelledDayGeneratesNoSale) {
    exec(QStringLiteral(
                 "UPDATE tbgAgendaAtendimento SET flCancelado = 1 WHERE idAgendaAtendimento = :d"),
         {{QStringLiteral("d"), dia}});
    // The helper tela isn't used because the screen can be limited to active days. The box is
    // cleared and the agenda rebuilt, otherwise the cancelled day couldn't be selected.
    auto f = std::make_unique<TfrmAgendaAtendimento>();
    f->show();
    f->chkSomenteAtivos->setChecked(false);
    f->MontaAgenda();
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    f->lsvAgendaDblClick();
    ASSERT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
    QTest::mouseClick(f->btnGerarVenda, Qt::LeftButton);
    // The refusal comes before either dialog opens, so nobody fills in data for a sale that can't
    // be made.
    EXPECT_TRUE(dialogs->modalsShown.empty());
    EXPECT_TRUE(vendaDaMarcacao().isNull());

    // Nor does the procedure, whoever calls it.
    TfrmConfirmaDadosCliente::TDados d;
    d.nmPessoa = QStringLiteral("LUCIA");
    d.cdCPF = cpf(301);
    EXPECT_THROW(GravaVendaAgendamentoTeste(d), db::Recusa);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), 0);
}

// The confirmation's checks, in order.
TEST_F(VendaAgendamento, TheConfirmationChecksTheCustomer) {
    // One change to an otherwise valid form, with the message and the focused field it should lead
    // to. An empty message means the data is accepted.
    struct Caso {
        const char* nome;
        std::function<void(TfrmConfirmaDadosCliente&)> ajusta;
        QString mensagem; // empty: confirmed
        QString foco;
    };
    // Counts back from Hoje, so the ages stay exact whenever the test runs: anos(18) is the birth
    // date of someone turning 18 today. That age is accepted and 17 is refused.
    const auto anos = [](int n) { return Hoje.addYears(-n).toString(QStringLiteral("ddMMyyyy")); };
    const Caso casos[] = {
            {"no name", [](TfrmConfirmaDadosCliente& c) { c.edtNome->clear(); },
             QStringLiteral("Campo 'Nome' Obrigatório!"), QStringLiteral("edtNome")},
            {"invalid CPF",
             [](TfrmConfirmaDadosCliente& c) { c.edtCPF->setText(QStringLiteral("12345678900")); },
             QStringLiteral("CPF Inválido!"), QStringLiteral("edtCPF")},
            {"no birth date", [](TfrmConfirmaDadosCliente& c) { c.EdtDtNascimento->clear(); },
             QStringLiteral("A data de Nascimento digitada é inválida!"),
             QStringLiteral("EdtDtNascimento")},
            {"17 years", [&](TfrmConfirmaDadosCliente& c) { c.EdtDtNascimento->setText(anos(17)); },
             QStringLiteral("Idade deve ser superior a 18!"), QStringLiteral("EdtDtNascimento")},
            {"123 years",
             [&](TfrmConfirmaDadosCliente& c) { c.EdtDtNascimento->setText(anos(123)); },
             QStringLiteral("Verifique se a idade é realmente superior a 122 anos!"),
             QStringLiteral("EdtDtNascimento")},
            {"e-mail but no phone",
             [](TfrmConfirmaDadosCliente& c) {
                 // An e-mail address doesn't make up for the missing phone.
                 c.medtTel1->clear();
                 c.EdtDsEmail->setText(QStringLiteral("a@b.com"));
             },
             QStringLiteral("Informe ao menos um telefone para contato!"),
             QStringLiteral("medtTel1")},
            {"18 years",
             [&](TfrmConfirmaDadosCliente& c) { c.EdtDtNascimento->setText(anos(18)); },
             {},
             {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages pile up across the cases, and the accepted case expects none at all.
        dialogs->messages.clear();
        TfrmConfirmaDadosCliente f;
        f.show();
        // Fills in data that would pass every check. The case's change comes after it, since
        // filling the form later would overwrite that change.
        f.Preenche({QStringLiteral("LUCIA"),
                    cpf(301),
                    {},
                    {},
                    QStringLiteral("19988887777"),
                    {},
                    {},
                    {},
                    QDate(1980, 1, 15)});
        c.ajusta(f);
        QTest::mouseClick(f.btnConfirmar, Qt::LeftButton);
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(f.result(), mrOk);
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            EXPECT_EQ(ultimaMensagem(), c.mensagem);
            // The dialog must not count as accepted, and the focus goes to the field that needs
            // correcting.
            EXPECT_NE(f.result(), mrOk);
            // focusWidget() can be null, so this is checked before the name is read.
            ASSERT_NE(f.focusWidget(), nullptr);
            EXPECT_EQ(f.focusWidget()->objectName(), c.foco);
        }
    }
}

// The right to generate the sale is checked where the sale is written.
TEST_F(VendaAgendamento, AUserWithoutTheOperationGeneratesNoSale) {
    // Logs in with only the first of the three operations that SetUp grants.
    logaAgenda({100000121});
    TfrmConfirmaDadosCliente::TDados d;
    d.nmPessoa = QStringLiteral("LUCIA");
    d.cdCPF = cpf(301);
    // Phone and birth date are filled in along with name and CPF, so the refusal can't be put down
    // to incomplete customer data.
    d.cdTelefoneC1 = QStringLiteral("19988887777");
    d.dtNascimento = QDate(1980, 1, 15);
    EXPECT_THROW(GravaVendaAgendamentoTeste(d), db::Recusa);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), 0);
    // The booking is checked as well as the sales table, since generating a sale writes to both.
    EXPECT_TRUE(vendaDaMarcacao().isNull());
}
