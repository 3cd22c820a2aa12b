// The requester's ticket registration on the corporate database.
#include "ProtocoloTest.h"
#include "admin/ufrmCadProtocolo.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A form filled the way a user who does everything right fills it; the
// setters change one field.
struct Preenchimento {
    // Each setter changes the object and returns it, so calls chain on a temporary:
    // Preenchimento().comTelefone({}) is a valid form that lacks just the phone.
    Preenchimento& comTitulo(const QString& t) {
        titulo = t;
        return *this;
    }
    Preenchimento& comEmail(const QString& e) {
        email = e;
        return *this;
    }
    Preenchimento& comTelefone(const QString& t) {
        telefone = t;
        return *this;
    }
    Preenchimento& comTexto(const QString& t) {
        texto = t;
        return *this;
    }
    QString titulo = QStringLiteral("IMPRESSORA NÃO IMPRIME");
    // Left empty because a ticket may be saved without an e-mail.
    QString email;
    QString telefone = QStringLiteral("(11) 9 8765-4321");
    QString texto = QStringLiteral("A impressora fiscal parou depois da atualização.");
};

void preenche(TfrmCadProtocolo& f, const Preenchimento& p) {
    f.edtDsTitulo->setText(p.titulo);
    f.edtDsEmail->setText(p.email);
    // For an empty phone the edit is cleared and setText is not called, which is the state of a
    // field the user never touched.
    f.edtdsTelefone->clear();
    if (!p.telefone.isEmpty()) f.edtdsTelefone->setText(p.telefone);
    f.redDsSolicitacao->setPlainText(p.texto);
}

// Reads the rows in dataset order, so comparing with a list checks the sorting as well as the
// content.
QStringList titulosNaLista(TfrmCadProtocolo& f) {
    QStringList out;
    for (int r = 0; r < f.QRY->RecordCount(); ++r)
        out << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("dsTitulo"))).toString();
    return out;
}

} // namespace

class CadProtocolo : public ProtocoloTest {
protected:
    void pesquisa(TfrmCadProtocolo& f, const QString& opcao, const QString& texto) {
        f.cmbLocalizaPor->setCurrentIndex(f.cmbLocalizaPor->findText(opcao));
        // findText gives -1 for an option that does not exist; the message then names the option.
        // The assertion ends only this helper, not the test.
        ASSERT_GE(f.cmbLocalizaPor->currentIndex(), 0) << opcao.toStdString();
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
    // Makes the ticket the current record, which the next click on change or the data page works
    // on.
    void seleciona(TfrmCadProtocolo& f, int idProtocolo) {
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idProtocolo"), idProtocolo));
    }
};

TEST_F(CadProtocolo, AUserWithoutCorporateLinkCannotStartATicket) {
    // SetUp has linked a corporate user, so the link is taken away before the form is created.
    Local->idUsuarioCorporativo = 0;
    TfrmCadProtocolo f;
    f.show();
    // The answer is queued before the click, because the dialog opens and must be answered while
    // the click is being handled.
    dialogs->answer(mrOk, QStringLiteral("Você não possui um usuário ADM vinculado!"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
}

TEST_F(CadProtocolo, ANewTicketIsFiledUnderTheSystemsBranchAndSubject) {
    TfrmCadProtocolo f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    // Date and time come from the fixed clock, and branch and requester from the Local values that
    // SetUp filled.
    EXPECT_EQ(f.edtDtProtocolo->text(), QStringLiteral("02/05/2024"));
    EXPECT_EQ(f.edtHhProtocolo->text(), QStringLiteral("14:30"));
    EXPECT_EQ(f.edtNmFilial->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(f.edtNmSolicitante->text(), QStringLiteral("MARIA SOLICITANTE"));
    EXPECT_EQ(f.edtDestino->text(), QStringLiteral("KOV - CENTRO ADMINISTRATIVO"));
    EXPECT_EQ(f.edtAssunto->text(), QStringLiteral("ÓTICAS ZORVI"));
    EXPECT_FALSE(f.pgcDados->isTabVisible(1));
    EXPECT_FALSE(f.pgcDados->isTabVisible(2));

    preenche(f, Preenchimento{});
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);

    // The count is asserted first because the next query reads the key without a filter and needs
    // exactly one row.
    ASSERT_EQ(conta(QStringLiteral("dbCorporativo.ProProtocolo")), 1);
    const int id =
            scalar(QStringLiteral("SELECT idProtocolo FROM dbCorporativo.ProProtocolo")).toInt();
    EXPECT_EQ(f.ChaveID, id);
    // A ticket saved by the form has its own key as number, unlike those of criaProtocolo, whose
    // number is 5000 higher.
    EXPECT_EQ(campo(id, QStringLiteral("nnProtocolo")).toInt(), id);
    EXPECT_EQ(campo(id, QStringLiteral("dtProtocolo")).toDateTime(), agora);
    EXPECT_EQ(campo(id, QStringLiteral("dsTitulo")).toString(),
              QStringLiteral("IMPRESSORA NÃO IMPRIME"));
    // An empty e-mail is stored as null.
    EXPECT_TRUE(campo(id, QStringLiteral("dsEmail")).isNull());
    EXPECT_EQ(campo(id, QStringLiteral("dsTelefone")).toString(),
              QStringLiteral("(11) 9 8765-4321"));
    EXPECT_EQ(campo(id, QStringLiteral("dsSolicitacao")).toString(),
              QStringLiteral("A impressora fiscal parou depois da atualização."));
    EXPECT_EQ(campo(id, QStringLiteral("idSolicitante")).toInt(), idCorporativo);
    EXPECT_EQ(campo(id, QStringLiteral("idFilial")).toInt(), 108);
    EXPECT_EQ(campo(id, QStringLiteral("idAssunto")).toInt(), 136);
    EXPECT_EQ(campo(id, QStringLiteral("idStatusSolicitacao")).toInt(), 1);
    EXPECT_EQ(campo(id, QStringLiteral("idStatusProducao")).toInt(), 1);
    EXPECT_EQ(campo(id, QStringLiteral("flRejeicaoLida")).toInt(), 0);

    // The list holds the saved ticket, shown as any ticket is.
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(f.QRY->RecordCount(), 1);
    // Going to the list and back shows the page as loaded from the saved row: the subject reads
    // differently than during entry, and the second tab is now visible.
    f.PGC->setCurrentWidget(f.tbsLista);
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.edtNnProtocolo->text(), QString::number(id));
    EXPECT_EQ(f.edtAssunto->text(), QStringLiteral("ÓTICAS ZORVI - VOQA"));
    EXPECT_TRUE(f.pgcDados->isTabVisible(1));

    // A second ticket from the same form is a new one, not a change of the first.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preenche(f, Preenchimento().comTitulo(QStringLiteral("SEGUNDO")));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Two rows and an unchanged first title together show that the second save inserted instead of
    // updating.
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProProtocolo")), 2);
    EXPECT_EQ(campo(id, QStringLiteral("dsTitulo")).toString(),
              QStringLiteral("IMPRESSORA NÃO IMPRIME"));
}

// The first case has a bad e-mail, no phone and no text, yet expects the e-mail message, so that
// check comes before the other two. The remaining refused cases break one field each. Spaces and
// line breaks alone count as blank, while a phone typed only in part, "(11) 9", is accepted.
TEST_F(CadProtocolo, SavingChecksEMailPhoneTitleAndTextInThatOrder) {
    struct Caso {
        const char* nome;
        Preenchimento dados;
        QString mensagem; // empty: saved
    };
    const Caso casos[] = {
            {"invalid e-mail",
             Preenchimento().comEmail(QStringLiteral("maria@")).comTelefone({}).comTexto({}),
             QStringLiteral("Informe um endereço de email válido!")},
            {"untouched phone", Preenchimento().comTelefone({}),
             QStringLiteral("Informe um número de telefone para contato!")},
            {"blank title", Preenchimento().comTitulo(QStringLiteral("   ")),
             QStringLiteral("Informe o título da solicitação!")},
            {"blank request", Preenchimento().comTexto(QStringLiteral(" \n ")),
             QStringLiteral("Descreva a sua solicitação!")},
            {"partly typed phone", Preenchimento().comTelefone(QStringLiteral("(11) 9")), {}},
            {"valid e-mail", Preenchimento().comEmail(QStringLiteral("maria@zorvi.com.br")), {}},
    };
    // Running total of tickets expected in the table, which is not emptied between cases: it stays
    // 0 through the four refusals, then becomes 1 and 2.
    int gravados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new form for each case, so input left in a refused one cannot affect the next.
        TfrmCadProtocolo f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preenche(f, c.dados);
        if (!c.mensagem.isEmpty()) dialogs->answer(mrOk, c.mensagem);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        if (c.mensagem.isEmpty()) {
            ++gravados;
            EXPECT_EQ(f.Op, TOperacao::b);
        } else {
            // A refused save leaves the form in entry, so the user can correct the field.
            EXPECT_EQ(f.Op, TOperacao::i);
            EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
        }
        EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProProtocolo")), gravados);
        // Fails the case if the expected message never appeared and its answer is still queued.
        dialogs->verifyConsumed();
    }
}

// One ticket is in request state 1 and the other in state 2. Both can be opened for change, but
// saving alters only the first.
TEST_F(CadProtocolo, ATicketChangesOnlyWhileTheITDepartmentHasNotTakenIt) {
    const int novo = criaProtocolo(Protocolo(QStringLiteral("NOVO")).em(agora.addDays(-2)));
    const int tomado =
            criaProtocolo(Protocolo(QStringLiteral("TOMADO")).estado(2).em(agora.addDays(-1)));
    // No WHERE, so both tickets get an e-mail and a phone. criaProtocolo writes neither, and the
    // form refuses to save without a phone.
    exec(QStringLiteral("UPDATE dbCorporativo.ProProtocolo SET dsEmail = 'antigo@zorvi.com.br', "
                        "dsTelefone = '(11) 9 1111-2222'"));
    // Moves the clock on an hour, so a rewritten ticket date can be told from the old one: the
    // changed ticket must show 15:30 on the fixed day.
    setClock(agora.addSecs(3600));
    {
        TfrmCadProtocolo f;
        f.show();
        seleciona(f, novo);
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
        EXPECT_EQ(f.edtDsEmail->text(), QStringLiteral("antigo@zorvi.com.br"));
        f.edtDsTitulo->setText(QStringLiteral("NOVO ALTERADO"));
        f.edtDsEmail->clear();
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(campo(novo, QStringLiteral("dsTitulo")).toString(),
                  QStringLiteral("NOVO ALTERADO"));
        EXPECT_EQ(campo(novo, QStringLiteral("dtProtocolo")).toDateTime(), agora.addSecs(3600));
        // A change sends the e-mail as typed (empty, not null); the branch stays.
        EXPECT_EQ(campo(novo, QStringLiteral("dsEmail")).toString(), QString());
        EXPECT_FALSE(campo(novo, QStringLiteral("dsEmail")).isNull());
        EXPECT_EQ(campo(novo, QStringLiteral("idFilial")).toInt(), 108);
    }

    TfrmCadProtocolo f;
    f.show();
    seleciona(f, tomado);
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    f.edtDsTitulo->setText(QStringLiteral("TOMADO ALTERADO"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The form leaves editing just as after a normal save, so the refusal shows only in the row:
    // title, state and date are still the old ones.
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(campo(tomado, QStringLiteral("dsTitulo")).toString(), QStringLiteral("TOMADO"));
    EXPECT_EQ(campo(tomado, QStringLiteral("idStatusSolicitacao")).toInt(), 2);
    EXPECT_EQ(campo(tomado, QStringLiteral("dtProtocolo")).toDateTime(), agora.addDays(-1));
}

// Of the six tickets, three must be listed. The rejected one, the delivered one and the one of
// another user are all dated now, so they would come first if they were not filtered out.
TEST_F(CadProtocolo, ListsTheUsersOpenTicketsNewestFirstThirtyAtMost) {
    const int outro = criaUsuarioCorporativo(QStringLiteral("OUTRO"));
    criaProtocolo(Protocolo(QStringLiteral("ANTIGO")).em(agora.addDays(-3)));
    criaProtocolo(Protocolo(QStringLiteral("EM ATENDIMENTO")).estado(2).em(agora.addDays(-2)));
    criaProtocolo(Protocolo(QStringLiteral("RECENTE")).em(agora.addDays(-1)));
    criaProtocolo(Protocolo(QStringLiteral("REJEITADO")).estado(3));
    criaProtocolo(Protocolo(QStringLiteral("ENTREGUE")).estado(4, 6));
    criaProtocolo(Protocolo(QStringLiteral("DE OUTRO")).de(outro));
    {
        TfrmCadProtocolo f;
        f.show();
        EXPECT_EQ(titulosNaLista(f),
                  (QStringList{QStringLiteral("RECENTE"), QStringLiteral("EM ATENDIMENTO"),
                               QStringLiteral("ANTIGO")}));
        EXPECT_EQ(f.dbg->datasetModel()->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Status"));
    }
    // Thirty more open tickets, one minute apart from 14:30 (T0) back to 14:01 (T29). All are
    // newer than the three open ones above, so the limit of 30 cuts off exactly those three.
    for (int i = 0; i < 30; ++i)
        criaProtocolo(Protocolo(QStringLiteral("T%1").arg(i)).em(agora.addSecs(-60 * i)));
    TfrmCadProtocolo f;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 30);
    EXPECT_EQ(titulosNaLista(f).first(), QStringLiteral("T0"));
    // A search returns every match.
    pesquisa(f, QStringLiteral("Título"), QStringLiteral("t"));
    // All 33 open tickets of the user have a "t" in the title. So do the rejected, the delivered
    // and the other user's ticket, so 33 instead of 36 shows that a search drops the limit but
    // keeps the other filters.
    EXPECT_EQ(f.QRY->RecordCount(), 33);
}

// The times sit on the edges of a day: 00:00 and 23:59 on 30 April and 00:00 on 1 May. A day
// search must take in the first two and leave out the third.
TEST_F(CadProtocolo, SearchByNumberTitleStatusAndDay) {
    const int impressora = criaProtocolo(Protocolo(QStringLiteral("Impressora"))
                                                 .em(QDateTime(QDate(2024, 4, 30), QTime(23, 59))));
    criaProtocolo(Protocolo(QStringLiteral("Rede"))
                          .estado(2)
                          .em(QDateTime(QDate(2024, 4, 30), QTime(0, 0))));
    criaProtocolo(
            Protocolo(QStringLiteral("Monitor")).em(QDateTime(QDate(2024, 5, 1), QTime(0, 0))));
    // The number is read back instead of using the key, since the two differ for tickets made by
    // criaProtocolo.
    const QString numero = campo(impressora, QStringLiteral("nnProtocolo")).toString();
    struct Caso {
        const char* nome;
        QString opcao;
        QString texto;
        QStringList esperados;
    };
    // "ímpres" has to find "Impressora", so a title search ignores accents and case and accepts
    // part of the title. The status is searched by its text, although the row stores a number. The
    // day case also fixes the order: 23:59 comes before 00:00, newest first.
    const Caso casos[] = {
            {"number", QStringLiteral("Número"), numero, {QStringLiteral("Impressora")}},
            {"title",
             QStringLiteral("Título"),
             QStringLiteral("ímpres"),
             {QStringLiteral("Impressora")}},
            {"status",
             QStringLiteral("Status"),
             QStringLiteral("atendimento"),
             {QStringLiteral("Rede")}},
            {"day",
             QStringLiteral("Data"),
             QStringLiteral("30/04/2024"),
             {QStringLiteral("Impressora"), QStringLiteral("Rede")}},
            {"day with single digits",
             QStringLiteral("Data"),
             QStringLiteral("1/5/2024"),
             {QStringLiteral("Monitor")}},
    };
    // One form serves all cases, so each search must replace the result of the one before.
    TfrmCadProtocolo f;
    f.show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pesquisa(f, c.opcao, c.texto);
        EXPECT_EQ(titulosNaLista(f), c.esperados);
    }
}

TEST_F(CadProtocolo, ASearchTextThatIsNoNumberOrDayIsRefused) {
    criaProtocolo(Protocolo(QStringLiteral("Impressora")));
    TfrmCadProtocolo f;
    f.show();
    // "12a" begins like a number and 31/02/2024 is laid out like a date but does not exist, so
    // checking only the start or the pattern would let them through.
    for (const auto& [opcao, texto, mensagem] :
         {std::tuple{QStringLiteral("Número"), QStringLiteral("12a"),
                     QStringLiteral("O número do protocolo deve ser um número inteiro!")},
          std::tuple{QStringLiteral("Data"), QStringLiteral("31/02/2024"),
                     QStringLiteral("Informe uma data válida (dd/mm/aaaa)!")}}) {
        dialogs->answer(mrOk, mensagem);
        pesquisa(f, opcao, texto);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
        // No search was made: the list is still the browse list.
        EXPECT_EQ(titulosNaLista(f), QStringList{QStringLiteral("Impressora")});
    }
}

TEST_F(CadProtocolo, OnlyTheProtocolAdministratorDeletesTickets) {
    // The ticket gets a history row, so that the deletion has to remove the dependent row as well.
    const int id = criaProtocolo(Protocolo());
    criaHistorico(id, QStringLiteral("Aberto"), agora, idCorporativo);
    {
        // The setting holds the key of the logged-in user, not of the corporate one. One more than
        // the current key names somebody else as administrator.
        qputenv("IVELO_PROTOCOLADMINISTRATOR", QByteArray::number(Local->idUsuario + 1));
        TfrmCadProtocolo f;
        f.show();
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton); // no question, nothing deleted
        EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProProtocolo")), 1);
        EXPECT_TRUE(dialogs->messages.empty());
    }
    // The setting is changed before the second form is created, so that form works with the new
    // value from the start.
    qputenv("IVELO_PROTOCOLADMINISTRATOR", QByteArray::number(Local->idUsuario));
    TfrmCadProtocolo f;
    f.show();
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    // The variable belongs to the whole process and would otherwise reach the tests that run
    // later.
    qunsetenv("IVELO_PROTOCOLADMINISTRATOR");
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProProtocolo")), 0);
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico")), 0);
    EXPECT_EQ(f.QRY->RecordCount(), 0);
}

TEST_F(CadProtocolo, PickModeHandsBackTheChosenTicketWithOnlyItsOwnPage) {
    criaProtocolo(Protocolo(QStringLiteral("PRIMEIRO")).em(agora.addDays(-1)));
    const int escolhido = criaProtocolo(Protocolo(QStringLiteral("ESCOLHIDO")));
    TfrmCadProtocolo f;
    // Both flags are set before show, so the form already opens in pick mode.
    f.Secundaria = true;
    f.SomenteAbaPrincipal = true;
    f.show();
    f.OcultarBarraSuperior();
    // Qt reports a widget as visible only when its window is shown, so these checks come after
    // show.
    EXPECT_TRUE(f.pnlBaixo->isVisible());
    EXPECT_FALSE(f.ToolBar1->isVisible());
    EXPECT_FALSE(f.pgcDados->isTabVisible(1));
    EXPECT_FALSE(f.pgcDados->isTabVisible(2));
    seleciona(f, escolhido);
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.edtDsTitulo->text(), QStringLiteral("ESCOLHIDO"));
    // Checked again with a ticket loaded, because in normal use loading a saved ticket makes the
    // second tab visible.
    EXPECT_FALSE(f.pgcDados->isTabVisible(1));
    EXPECT_FALSE(f.pgcDados->isTabVisible(2));
    f.PGC->setCurrentWidget(f.tbsLista);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    // The caller gets the ticket's key as text through Local->Coringa, not its number; the two
    // differ here, so mixing them up would fail.
    EXPECT_EQ(Local->Coringa, QString::number(escolhido));
}
