// The agenda screen: the days of a competence with their status by the
// server's today, what each status allows, and moving a booking.
#include "AgendaTest.h"
#include "core/FormRegistry.h"
#include "database/procedures/com/Agenda.h"
#include "platform/ui/NumericEdits.h"
#include "relationship/agenda/ufrmAgendaAtendimento.h"
#include "relationship/agenda/ufrmAgendarAtendimento.h"
#include "relationship/agenda/ufrmAlterarAtendimentoCliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Held by the user in nearly every test, because SetUp logs in with the whole list. A test about
// permissions logs in again with a shorter one.
const QList<int> TodasOperacoes{100000121, 100000122, 100000123, 100000124,
                                100000137, 100000138, 100000244};

// Stands for the attendance places' registration, which belongs to another subsystem.
class TfrmFalsoPostos : public TfrmSimples {
public:
    explicit TfrmFalsoPostos(QWidget* parent = nullptr) : TfrmSimples(parent) {
        // The last test scripts this form with onModal under the same name, so the two strings
        // have to change together.
        setObjectName(QStringLiteral("frmFalsoPostos"));
    }
};
} // namespace

// Each test puts its days and bookings in the database first, then opens the screen, acts on it
// through its own widgets and checks three things: the rows of the lists, the last message shown
// and the stored columns. Stored procedures are also called directly where a rule has to hold
// without the screen.
class AgendaAtendimento : public AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the login below would run on a half-prepared fixture.
        if (HasFatalFailure()) return;
        logaAgenda(TodasOperacoes);
        // Lets a message appear without a scripted answer, so that a test can read it afterwards
        // through ultimaMensagem. Questions whose answer decides the outcome are still scripted
        // with answer().
        dialogs->allowUnscriptedMessages = true;
    }
    // Days a test expects in the first list must exist before this call, since several tests read
    // the rows right after it without pressing btnLocalizar.
    std::unique_ptr<TfrmAgendaAtendimento> tela() {
        auto f = std::make_unique<TfrmAgendaAtendimento>();
        f->show();
        return f;
    }
    // Opens the day on the "Marcações" tab.
    void abre(TfrmAgendaAtendimento& f, int dia) {
        // An ASSERT here ends only this helper and not the calling test, which would go on with no
        // day opened; the failure is still recorded.
        ASSERT_TRUE(seleciona(f.lsvAgenda, dia));
        // Runs the double-click handler directly, without a mouse event. The handler is what sets
        // idAgenda, checked on the next line.
        f.lsvAgendaDblClick();
        ASSERT_EQ(f.idAgenda, dia);
    }
    // Gives an empty string when nothing was shown, so a comparison fails normally instead of
    // reading the back of an empty list.
    QString ultimaMensagem() const {
        return dialogs->messages.empty() ? QString() : dialogs->messages.back().text;
    }
};

TEST(AgendaStatus, TheStatusOfADayComesFromItsDateAndTheServersToday) {
    // A fixed date passed in as the server's today keeps this test independent of the database and
    // of the machine's clock.
    const QDate hoje(2026, 3, 10);
    struct Caso {
        const char* nome;
        bool cancelado;
        QDate dia;
        agenda::Status status;
        bool cancela;
    };
    // Cancellation wins over the date: the cancelled days five days ahead and five days back both
    // give Cancelado. Among the others the limit is the day itself, since 10 March is still
    // running and can be cancelled while 9 March is already out of time.
    const Caso casos[] = {
            {"past", false, hoje.addDays(-1), agenda::ForaDoPrazo, false},
            {"today", false, hoje, agenda::EmAndamento, true},
            {"future", false, hoje.addDays(1), agenda::Agendado, true},
            {"cancelled future", true, hoje.addDays(5), agenda::Cancelado, false},
            {"cancelled past", true, hoje.addDays(-5), agenda::Cancelado, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(agenda::StatusDia(c.cancelado, c.dia, hoje), c.status);
        EXPECT_EQ(agenda::PermiteCancelar(c.status), c.cancela);
    }
    // The leading space belongs to the name returned here. The list test below compares the cell
    // text without it.
    EXPECT_EQ(agenda::NomeStatus(agenda::EmAndamento), QStringLiteral(" EM ANDAMENTO"));
}

// The list shows each day's status by the server's today, even when the
// user logged in the day before; "Somente Ativos" keeps the open days.
TEST_F(AgendaAtendimento, TheDayListShowsEachStatusByTheServersToday) {
    // Puts the login's date at 9 March while the server is at 10 March. If the screen judged by
    // the login, the day of 10 March would still look like a future one and show AGENDADO instead
    // of EM ANDAMENTO.
    Local->dtServidor = Agora.addDays(-1);
    const int passado = novoDia(unidade, Hoje.addDays(-2));
    const int hoje = novoDia(unidade, Hoje);
    // The last argument is the day's goal, read back from column 4 at the end of the test.
    const int futuro = novoDia(unidade, Hoje.addDays(3), false, 150);
    const int cancelado = novoDia(unidade, Hoje.addDays(4), true);
    // Falls in April, outside the competence searched, so it must not be counted among the rows
    // below.
    novoDia(unidade, Hoje.addMonths(1));
    auto f = tela();
    // The digits stand for 03/2026. With the box still ticked, the past and the cancelled day are
    // left out, and 13 March is expected before 10 March.
    f->medtCompetencia->setText(QStringLiteral("032026"));
    EXPECT_EQ(coluna(f->lsvAgenda, 0),
              (QStringList{QStringLiteral("AGENDADO"), QStringLiteral("EM ANDAMENTO")}));
    // Unticking brings the past and the cancelled day into the next search, which the click below
    // starts.
    f->chkSomenteAtivos->setChecked(false);
    QTest::mouseClick(f->btnLocalizar, Qt::LeftButton);
    struct Caso {
        int dia;
        QString status;
        QColor cor;
    };
    const Caso casos[] = {{passado, QStringLiteral("FORA DO PRAZO"), Qt::black},
                          {hoje, QStringLiteral("EM ANDAMENTO"), QColor(0, 128, 128)},
                          {futuro, QStringLiteral("AGENDADO"), Qt::black},
                          {cancelado, QStringLiteral("CANCELADO"), QColor(128, 0, 0)}};
    // Five days were created, and the one in April stays out. The ASSERT matters because the loop
    // goes on to read the current item of each row.
    ASSERT_EQ(f->lsvAgenda->topLevelItemCount(), 4);
    for (const Caso& c : casos) {
        // Rows are found by the day's id and not by position, so this loop does not depend on the
        // order of the list. currentItem() below is the row selected here.
        ASSERT_TRUE(seleciona(f->lsvAgenda, c.dia));
        EXPECT_EQ(f->lsvAgenda->currentItem()->text(0), c.status);
        EXPECT_EQ(f->lsvAgenda->currentItem()->foreground(1).color(), c.cor)
                << c.status.toStdString();
    }
    ASSERT_TRUE(seleciona(f->lsvAgenda, futuro));
    // The goal is shown with a decimal comma and two places: 150 becomes 150,00. A day created
    // without a goal shows an empty cell, not a zero.
    EXPECT_EQ(f->lsvAgenda->currentItem()->text(4), QStringLiteral("150,00"));
    ASSERT_TRUE(seleciona(f->lsvAgenda, hoje));
    EXPECT_TRUE(f->lsvAgenda->currentItem()->text(4).isEmpty());
}

TEST_F(AgendaAtendimento, AnInvalidCompetenceIsRefused) {
    auto f = tela();
    // Month 13 fills the whole mask but is no month, so the search is refused by value and not for
    // missing digits.
    f->medtCompetencia->setText(QStringLiteral("132026"));
    QTest::mouseClick(f->btnLocalizar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A Competência Informada é Inválida!"));
}

// Days of a shop the user does not work in never show, whatever is chosen.
TEST_F(AgendaAtendimento, OnlyTheUsersShopsAreListed) {
    // The last argument says whether the user works in the shop. With false, its unit and its day
    // exist in the database but must not reach this screen.
    const int outra = novaLoja(72, QStringLiteral("OUTRA LOJA"), false);
    novoDia(novaUnidade(outra, QStringLiteral("UNIDADE ALHEIA")), Hoje.addDays(1));
    const int meu = novoDia(unidade, Hoje.addDays(1));
    auto f = tela();
    ASSERT_EQ(f->lsvAgenda->topLevelItemCount(), 1);
    EXPECT_TRUE(seleciona(f->lsvAgenda, meu));
    // The other shop's unit must not be offered as a filter either, not only its day be left out
    // of the list.
    EXPECT_EQ(f->cmbUnidade->count(), 1);
}

TEST_F(AgendaAtendimento, NewAlterAndCancelADay) {
    auto f = tela();
    // The script has to be registered before the click, because the click opens the dialog and
    // returns only when the dialog is done. The handler plays the user: it fills the fields, saves
    // and hands back the dialog's own result.
    dialogs->onModal(QStringLiteral("frmAgendarAtendimento"), [this](QDialog& d) {
        auto& g = static_cast<TfrmAgendarAtendimento&>(d);
        g.show();
        g.dtInicio->setText(Hoje.addDays(5).toString(QStringLiteral("ddMMyyyy")));
        escolhe(g.cmbUnidade, unidade);
        // A goal of zero means no goal, and the column is checked for NULL further down.
        g.edtMeta->setValor(0);
        QTest::mouseClick(g.btnGravar, Qt::LeftButton);
        return g.result();
    });
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    // The screen does not give the new id back, so the highest one is taken. With no row written,
    // MAX is NULL, toInt() makes it 0 and the ASSERT below stops the test.
    const int dia =
            scalar(QStringLiteral("SELECT MAX(idAgendaAtendimento) FROM tbgAgendaAtendimento"))
                    .toInt();
    ASSERT_GT(dia, 0);
    // Nobody typed the competence: it comes from the date, 15/03/2026 giving 03/2026.
    EXPECT_EQ(campo(QStringLiteral("tbgAgendaAtendimento"), QStringLiteral("cdCompetencia"),
                    QStringLiteral("idAgendaAtendimento"), dia)
                      .toString(),
              QStringLiteral("03/2026"));
    EXPECT_TRUE(campo(QStringLiteral("tbgAgendaAtendimento"), QStringLiteral("vlMeta"),
                      QStringLiteral("idAgendaAtendimento"), dia)
                        .isNull());
    // No search is made here, so this also checks that the list was refreshed after the dialog
    // saved.
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    dialogs->answer(mrYes, QStringLiteral("Deseja cancelar o agendamento selecionado ?"));
    QTest::mouseClick(f->btnCancelar, Qt::LeftButton);
    // Cancelling keeps the row and only sets its flag, which is why the day can be selected again
    // below.
    EXPECT_EQ(campo(QStringLiteral("tbgAgendaAtendimento"), QStringLiteral("flCancelado"),
                    QStringLiteral("idAgendaAtendimento"), dia)
                      .toInt(),
              1);
    // A cancelled day is hidden while only active days are shown, so the box is cleared and the
    // list rebuilt before selecting it.
    f->chkSomenteAtivos->setChecked(false);
    f->MontaAgenda();
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    QTest::mouseClick(f->btnAlterar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Agendamento já cancelado, Impossivel Alterar!"));
}

TEST_F(AgendaAtendimento, APastDayCannotBeCancelled) {
    const int dia = novoDia(unidade, Hoje.addDays(-1));
    auto f = tela();
    // Yesterday's day is out of time and hidden by the default filter; it has to be listed before
    // the button can be tried on it.
    f->chkSomenteAtivos->setChecked(false);
    f->MontaAgenda();
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    QTest::mouseClick(f->btnCancelar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(),
              QStringLiteral("Não é possível cancelar o agendamento selecionado!"));
    EXPECT_EQ(campo(QStringLiteral("tbgAgendaAtendimento"), QStringLiteral("flCancelado"),
                    QStringLiteral("idAgendaAtendimento"), dia)
                      .toInt(),
              0);
}

// "Excluir Data" removes an empty day only; a day with bookings is refused
// with the names of whoever is booked on it.
TEST_F(AgendaAtendimento, ADayWithBookingsIsNotDeleted) {
    const int vazio = novoDia(unidade, Hoje.addDays(1));
    const int ocupado = novoDia(unidade, Hoje.addDays(2));
    novaMarcacao(ocupado, QStringLiteral("ANA LIMA"));
    novaMarcacao(ocupado, QStringLiteral("BRUNO COSTA"));
    auto f = tela();
    ASSERT_TRUE(seleciona(f->lsvAgenda, ocupado));
    // The refusal must name both people booked, and the checks below make sure that neither the
    // bookings nor the day were touched.
    QTest::mouseClick(f->btnRemover, Qt::LeftButton);
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("ANA LIMA")));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("BRUNO COSTA")));
    EXPECT_EQ(contaLinhas(QStringLiteral("comAgendamento")), 2);
    ASSERT_TRUE(seleciona(f->lsvAgenda, ocupado));

    // The procedure refuses too, whoever calls it.
    db::StoredProc sp(&conn(), QStringLiteral("SPDtbgAgendaAtendimento"));
    // Called without the screen, so the refusal here can only come from the procedure's own check.
    sp.ParamByName(QStringLiteral("@idAgendaAtendimento")).Value = ocupado;
    EXPECT_THROW(sp.ExecProc(), db::Recusa);

    ASSERT_TRUE(seleciona(f->lsvAgenda, vazio));
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja remover o registro selecionado ?"));
    QTest::mouseClick(f->btnRemover, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Agendamento removido com sucesso!"));
    // Reads the id by the id itself: the column of an existing row could not be NULL, so NULL
    // means that the row is gone.
    EXPECT_TRUE(campo(QStringLiteral("tbgAgendaAtendimento"), QStringLiteral("idAgendaAtendimento"),
                      QStringLiteral("idAgendaAtendimento"), vazio)
                        .isNull());
}

// A day another workstation removed while the list showed it is not reported
// as removed here: the refusal is shown and the list shows what is left.
TEST_F(AgendaAtendimento, ADayRemovedElsewhereIsNotReportedAsRemoved) {
    const int dia = novoDia(unidade, Hoje.addDays(1));
    auto f = tela();
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    // Deletes behind the screen's back. The list still holds the row, so it stays selected and the
    // confirmation is still asked.
    exec(QStringLiteral("DELETE FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :d"),
         {{QStringLiteral("d"), dia}});
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja remover o registro selecionado ?"));
    QTest::mouseClick(f->btnRemover, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A data selecionada não existe mais!"));
    // The stale row must be gone although the removal failed, which shows that the list was loaded
    // again.
    EXPECT_FALSE(seleciona(f->lsvAgenda, dia));
}

TEST_F(AgendaAtendimento, ACancelledDayTakesNoBooking) {
    const int dia = novoDia(unidade, Hoje.addDays(2), true);
    auto f = tela();
    f->chkSomenteAtivos->setChecked(false);
    f->MontaAgenda();
    // Opening a cancelled day is allowed; only adding a booking to it is refused.
    abre(*f, dia);
    QTest::mouseClick(f->btnMarcar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível marcar nesta data!"));
    // The refusal comes before the booking dialog is opened, not when it saves.
    EXPECT_TRUE(dialogs->modalsShown.empty());
}

// The move dialog offers the unit's open days from today on, each by its
// date, so two days of one month are told apart.
TEST_F(AgendaAtendimento, MovingABookingOffersTheOpenDaysByDate) {
    const int atual = novoDia(unidade, Hoje.addDays(1));
    const int dia12 = novoDia(unidade, QDate(2026, 3, 12));
    const int dia20 = novoDia(unidade, QDate(2026, 3, 20));
    // This day and the next two each break a single condition: one is cancelled, one is past and
    // one belongs to another unit. None of them may appear in the offer.
    novoDia(unidade, QDate(2026, 3, 21), true);
    novoDia(unidade, Hoje.addDays(-1));
    novoDia(novaUnidade(loja, QStringLiteral("OUTRA UNIDADE")), QDate(2026, 3, 22));
    const int marcacao = novaMarcacao(atual, QStringLiteral("CARLA"));
    auto f = tela();
    abre(*f, atual);
    ASSERT_TRUE(seleciona(f->lsvAgendamentos, marcacao));
    QStringList oferecidos;
    // The lambda captures locals by reference. That works because it runs inside the trigger()
    // call below, while they still exist.
    dialogs->onModal(QStringLiteral("frmAlterarAtendimentoCliente"), [&](QDialog& d) {
        auto& m = static_cast<TfrmAlterarAtendimentoCliente&>(d);
        m.show();
        for (int i = 0; i < m.cbbNovoHorario->count(); ++i)
            oferecidos << m.cbbNovoHorario->itemText(i);
        // Chosen by the day's id, the key behind the date shown in the combo.
        escolhe(m.cbbNovoHorario, dia20);
        QTest::mouseClick(m.btnAlterar, Qt::LeftButton);
        return m.result();
    });
    f->ReMarcar1->trigger();
    // The booking's present day, 11/03/2026, is part of the offer too, after the prompt entry.
    EXPECT_EQ(oferecidos,
              (QStringList{QStringLiteral("--ESCOLHA O NOVO HORÁRIO"), QStringLiteral("11/03/2026"),
                           QStringLiteral("12/03/2026"), QStringLiteral("20/03/2026")}));
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("idAgenda"),
                    QStringLiteral("idAgendamento"), marcacao)
                      .toInt(),
              dia20);
    // The tab still shows the day the booking left, and that was its only booking.
    EXPECT_EQ(f->lsvAgendamentos->topLevelItemCount(), 0);
    Q_UNUSED(dia12);
}

// Moving is checked where it is written: not to a cancelled day, nor to
// another unit's day.
TEST_F(AgendaAtendimento, AMoveToAClosedDayIsRefused) {
    const int atual = novoDia(unidade, Hoje.addDays(1));
    const int marcacao = novaMarcacao(atual, QStringLiteral("CARLA"));
    const int cancelado = novoDia(unidade, Hoje.addDays(3), true);
    const int outraUnidade = novoDia(novaUnidade(loja, QStringLiteral("OUTRA")), Hoje.addDays(3));
    const int passado = novoDia(unidade, Hoje.addDays(-3));
    // The dialog does not offer any of these three days, so the procedure is called directly to
    // reach its own refusal.
    for (int destino : {cancelado, outraUnidade, passado}) {
        db::StoredProc sp(&conn(), QStringLiteral("SPUcomAgendamento_idAgenda"));
        sp.ParamByName(QStringLiteral("@idAgendamento")).Value = marcacao;
        sp.ParamByName(QStringLiteral("@idAgenda")).Value = destino;
        EXPECT_THROW(sp.ExecProc(), db::Recusa);
    }
    // Checked once after the three attempts: a single one that wrote before refusing would show
    // here.
    EXPECT_EQ(campo(QStringLiteral("comAgendamento"), QStringLiteral("idAgenda"),
                    QStringLiteral("idAgendamento"), marcacao)
                      .toInt(),
              atual);
}

TEST_F(AgendaAtendimento, ButtonsFollowTheUsersOperations) {
    // Replaces the login made in SetUp. It comes before the screen is created, so the buttons are
    // built for the reduced list.
    logaAgenda({100000121});
    auto f = tela();
    for (QPushButton* b : {f->btnIncluir, f->btnAlterar, f->btnCancelar, f->btnRemover,
                           f->btnDesmarcar, f->btnGerarVenda})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f->btnMarcar->isEnabled());
    EXPECT_TRUE(f->btnEditar->isEnabled());
}

TEST_F(AgendaAtendimento, TheBookingsTabShowsTheSelectedDay) {
    const int dia = novoDia(unidade, Hoje.addDays(1));
    novaMarcacao(dia, QStringLiteral("ANA LIMA"));
    auto f = tela();
    // With no day selected, the switch to the bookings tab is answered with a message and the page
    // control goes back to the first tab.
    f->lsvAgenda->setCurrentItem(nullptr);
    f->PGC->setCurrentWidget(f->tbsMarcacoes);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nenhum registro selecionado!"));
    EXPECT_EQ(f->PGC->currentWidget(), f->tbsAgenda);
    ASSERT_TRUE(seleciona(f->lsvAgenda, dia));
    // With a row selected, changing the tab loads that day just as the double-click does,
    // including idAgenda.
    f->PGC->setCurrentWidget(f->tbsMarcacoes);
    EXPECT_EQ(f->idAgenda, dia);
    EXPECT_EQ(f->edtData->text(), Hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(coluna(f->lsvAgendamentos, 3), QStringList{QStringLiteral("ANA LIMA")});
    EXPECT_EQ(coluna(f->lsvAgendamentos, 9), QStringList{QStringLiteral("USUARIO TESTE")});
}

// New and altered days are written only for users who hold their operation.
TEST_F(AgendaAtendimento, DayWritesNeedTheirOperation) {
    const int dia = novoDia(unidade, Hoje.addDays(2));
    logaAgenda({100000121});
    for (const QString& procedimento :
         {QStringLiteral("SPItbgAgendaAtendimento2"), QStringLiteral("SPUtbgAgendaAtendimento2")}) {
        SCOPED_TRACE(procedimento.toStdString());
        db::StoredProc sp(&conn(), procedimento);
        // Both procedures take the same parameters, so one loop serves for insert and alter, and
        // the existing day's id is passed to both.
        sp.ParamByName(QStringLiteral("@idAgendaAtendimento")).Value = dia;
        sp.ParamByName(QStringLiteral("@dtAgendamento")).Value = Hoje.addDays(3).startOfDay();
        sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        sp.ParamByName(QStringLiteral("@idUnidade")).Value = unidade;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        EXPECT_THROW(sp.ExecProc(), db::Recusa);
    }
    // Only the day created at the start may exist; a second row would mean that the insert went
    // through.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgAgendaAtendimento")), 1);
}

// The regional of the partner's branch narrows the days at the next search.
TEST_F(AgendaAtendimento, TheRegionalNarrowsTheDays) {
    const int regional = scalar(QStringLiteral("INSERT INTO dbCorporativo.tbgRegional (nmRegional) "
                                               "VALUES ('REGIONAL SUL') RETURNING idRegional"))
                                 .toInt();
    const int filial =
            scalar(QStringLiteral("INSERT INTO dbCorporativo.tbgFilial (nmFilial, idRegional) "
                                  "VALUES ('FILIAL S', :r) RETURNING idFilial"),
                   {{QStringLiteral("r"), regional}})
                    .toInt();
    // Only this unit is tied to the branch of the new regional. The day at the fixture's own unit
    // is the one that the filter has to drop.
    const int doSul =
            novoDia(novaUnidade(loja, QStringLiteral("UNIDADE SUL"), filial), Hoje.addDays(1));
    novoDia(unidade, Hoje.addDays(1));
    auto f = tela();
    EXPECT_EQ(f->lsvAgenda->topLevelItemCount(), 2);
    escolhe(f->cbbRegional, regional);
    QTest::mouseClick(f->btnLocalizar, Qt::LeftButton);
    ASSERT_EQ(f->lsvAgenda->topLevelItemCount(), 1);
    EXPECT_TRUE(seleciona(f->lsvAgenda, doSul));
}

// A new day belongs to an attendance place: without one in the user's stores
// "Nova Data" says where they are registered before its dialog opens, and a
// store without one says so at "Gravar", offering to register one over the
// dialog with what was typed kept.
TEST_F(AgendaAtendimento, ANewDaySaysWhereAttendancePlacesAreRegistered) {
    // Registers the fake form under the class name of the real one, so that opening the places'
    // registration from the agenda brings up the fake.
    FormRegistry::instance().add<TfrmFalsoPostos>(QStringLiteral("TfrmCadUnidade"));
    logaAgenda(TodasOperacoes + QList<int>{100000000, 100000001, 100000002, 100000094});
    dialogs->allowUnscriptedMessages = false;
    const QString caminho = QStringLiteral(
            "O cadastro fica em Cadastro > Locais > Atendimento > Postos de Atendimento.");
    // Removes the unit that the fixture created as well, leaving all the user's stores without a
    // place.
    exec(QStringLiteral("DELETE FROM tbgUnidade"));
    auto f = tela();
    // The scripted text is only part of the message, which also carries the path checked below.
    // Answering no ends the attempt there.
    dialogs->answer(mrNo,
                    QStringLiteral("Nenhuma das suas lojas tem posto de atendimento cadastrado"));
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.contains(caminho))
            << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(dialogs->modalsShown.size(), 0u) << "the day's dialog does not open";

    // Another store of the user has one: the dialog opens; this store has none.
    const int outra = novaLoja(72, QStringLiteral("LOJA SEM POSTO"), true);
    novaUnidade(outra, QStringLiteral("POSTO DA OUTRA"));
    dialogs->onModal(QStringLiteral("frmAgendarAtendimento"), [this, caminho](QDialog& d) {
        auto& g = static_cast<TfrmAgendarAtendimento&>(d);
        g.show();
        escolhe(g.cmbLoja, loja);
        // Choosing an entry from code does not emit activated(), which Qt sends only for a user's
        // choice. It is emitted by hand so that the dialog reacts to the new store.
        emit g.cmbLoja->activated(g.cmbLoja->currentIndex());
        g.dtInicio->setText(Hoje.addDays(5).toString(QStringLiteral("ddMMyyyy")));
        g.edtMeta->setValor(1500);
        EXPECT_EQ(g.cmbUnidade->count(), 1);
        // Scripted from inside the first handler, for what the click on btnGravar is about to
        // raise: first the question, then the registration form.
        dialogs->answer(
                mrYes,
                QStringLiteral("A loja LOJA AGENDA não tem posto de atendimento cadastrado."));
        dialogs->onModal(QStringLiteral("frmFalsoPostos"), [this](QDialog&) {
            // Stores the new id in the fixture's member, whose old unit was deleted above. The
            // second save and the final count both use it.
            unidade = novaUnidade(loja, QStringLiteral("POSTO NOVO"));
            // The form closes with a cancel result although a place was added. The combo must be
            // refilled all the same, from one entry to two.
            return int(mrCancel);
        });
        QTest::mouseClick(g.btnGravar, Qt::LeftButton);
        EXPECT_TRUE(dialogs->messages.back().text.startsWith(
                QStringLiteral("Selecione ao menos uma unidade!")));
        EXPECT_TRUE(dialogs->messages.back().text.contains(caminho));
        // Registered over the dialog, the place is offered with the date and goal as typed.
        EXPECT_EQ(g.cmbUnidade->count(), 2);
        EXPECT_DOUBLE_EQ(g.edtMeta->Valor(), 1500);
        escolhe(g.cmbUnidade, unidade);
        QTest::mouseClick(g.btnGravar, Qt::LeftButton);
        return g.result();
    });
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM tbgAgendaAtendimento WHERE idUnidade = :u"),
                   {{QStringLiteral("u"), unidade}})
                    .toInt(),
            1);
    dialogs->verifyConsumed();
}
