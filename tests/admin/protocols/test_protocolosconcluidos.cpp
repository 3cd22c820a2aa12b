// The after-login list of concluded or rejected tickets: approve, reject, mark as read.
#include "ProtocoloTest.h"
#include "core/ufrmMensagemJustificativa.h"
#include "admin/ufrmProtocolosConcluidosOuRejeitados.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

// Runs the form that lists a user's concluded and unread rejected tickets against real rows in the
// database. SetUp creates three tickets the list must show and three it must leave out, and the
// tests then build the form, select a ticket by id and click one of its buttons. Replies to the
// message boxes are queued in dialogs before the click, because the click runs the whole exchange
// before it returns. Results are checked twice, in the stored ticket and history rows and in what
// the form shows afterwards.
class ProtocolosConcluidos : public ProtocoloTest {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base one, so it has to be called by hand, and first,
        // before the users and tickets are created.
        ProtocoloTest::SetUp();
        outro = criaUsuarioCorporativo(QStringLiteral("OUTRO"));
        tecnico = criaUsuarioCorporativo(QStringLiteral("JOÃO TÉCNICO"));
        // The two arguments of estado end up in idStatusSolicitacao and idStatusProducao, here 4
        // and 6. The three listed tickets are dated four, three and two days back, so the expected
        // order in the tests is oldest first.
        entregue = criaProtocolo(
                Protocolo(QStringLiteral("ENTREGUE")).estado(4, 6).em(agora.addDays(-4)));
        concluido = criaProtocolo(
                Protocolo(QStringLiteral("CONCLUÍDO")).estado(2, 11).em(agora.addDays(-3)));
        rejeitado = criaProtocolo(
                Protocolo(QStringLiteral("REJEITADO")).estado(3).em(agora.addDays(-2)));
        // These last three must stay off the list: a rejection already read, a ticket in its
        // initial state and a delivered ticket of another user. Their ids are not kept because no
        // test selects them.
        criaProtocolo(Protocolo(QStringLiteral("REJEIÇÃO LIDA")).estado(3).lida());
        criaProtocolo(Protocolo(QStringLiteral("NOVO")));
        criaProtocolo(Protocolo(QStringLiteral("DE OUTRO")).estado(4, 6).de(outro));
    }

    // Reads the rows in the order shown, so comparing the result with a list checks the order as
    // well as the texts.
    static QStringList coluna(const QTreeWidget* l, int c) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
        return out;
    }
    // Finds the row by the ticket id kept in column 0 under Qt::UserRole, so it does not depend on
    // sorting or titles. Making the row current is what sets the form's buttons and history pane.
    static void seleciona(TfrmProtocolosConcluidosOuRejeitados& f, int idProtocolo) {
        for (int i = 0; i < f.lsvProtocolos->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = f.lsvProtocolos->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() == idProtocolo) {
                f.lsvProtocolos->setCurrentItem(item);
                return;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with
        // whatever was selected before.
        ADD_FAILURE() << "ticket " << idProtocolo << " is not listed";
    }
    QString numero(int idProtocolo) {
        return campo(idProtocolo, QStringLiteral("nnProtocolo")).toString();
    }
    // Texts of the ticket's stored history lines, in order.
    QStringList historico(int idProtocolo) {
        db::Query q(DM->ADOConnection1);
        // Key order is the order of insertion, so last() is the line written most recently. The
        // form's own pane goes by date instead, and the two orders can differ.
        q.SQL.setText(QStringLiteral("SELECT dsHistorico FROM dbCorporativo.ProHistorico WHERE "
                                     "idProtocolo = :id ORDER BY idHistorico"));
        q.ParamByName(QStringLiteral("id")).Value = idProtocolo;
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("dsHistorico")).AsString();
        return out;
    }

    // Row ids filled in by SetUp. Googletest builds a new fixture object for each test, so no id
    // carries over from one to the next.
    int outro = 0, tecnico = 0, entregue = 0, concluido = 0, rejeitado = 0;
};

TEST_F(ProtocolosConcluidos, ListsConcludedAndUnreadRejectedTicketsOfTheUser) {
    TfrmProtocolosConcluidosOuRejeitados f;
    // Starts at -1, a count the form cannot return, so a call that never writes its result is not
    // taken for an empty list.
    int quantidade = -1;
    // The main window asks for the count through the form registry's object.
    ASSERT_TRUE(QMetaObject::invokeMethod(&f, "MontaProtocolos", Q_RETURN_ARG(int, quantidade)));
    // Three of the six tickets from SetUp: the read rejection, the new ticket and the other user's
    // ticket are filtered out.
    EXPECT_EQ(quantidade, 3);
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colTitulo),
              (QStringList{QStringLiteral("ENTREGUE"), QStringLiteral("CONCLUÍDO"),
                           QStringLiteral("REJEITADO")}));
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colNumero),
              (QStringList{numero(entregue), numero(concluido), numero(rejeitado)}));
    // The test clock stands at 02/05/2024 14:30, and four days earlier, with 30 days in April, is
    // 28/04/2024 14:30.
    EXPECT_EQ(f.lsvProtocolos->topLevelItem(0)->text(f.colData),
              QStringLiteral("28/04/2024 14:30"));
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colStatus),
              (QStringList{QStringLiteral("ENTREGUE"), QStringLiteral("EM ATENDIMENTO"),
                           QStringLiteral("REJEITADO")}));
}

TEST_F(ProtocolosConcluidos, AUserWithNothingConcludedGetsAnEmptyList) {
    // No ticket belongs to this user, although the six from SetUp are still stored. The id is
    // changed before the form is built, so nothing can have been loaded for the former user.
    Local->idUsuarioCorporativo = tecnico;
    TfrmProtocolosConcluidosOuRejeitados f;
    EXPECT_EQ(f.MontaProtocolos(), 0);
}

TEST_F(ProtocolosConcluidos, TheRequestStateDecidesWhichActionsAreOpen) {
    // Approve and reject open and close together, so the one flag aprovar covers both buttons,
    // while lido stands for the mark-as-read button.
    struct Caso {
        const char* nome;
        int* protocolo;
        bool lido, aprovar;
    };
    const Caso casos[] = {
            {"delivered", &entregue, false, true},
            {"concluded but not delivered", &concluido, false, false},
            {"rejected by the IT department", &rejeitado, true, false},
    };
    TfrmProtocolosConcluidosOuRejeitados f;
    // Nothing here calls MontaProtocolos, so the list must be filled by the time show returns, or
    // seleciona would find no row.
    f.show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        seleciona(f, *c.protocolo);
        EXPECT_EQ(f.btnLido->isEnabled(), c.lido);
        EXPECT_EQ(f.btnAprovar->isEnabled(), c.aprovar);
        EXPECT_EQ(f.btnReprovar->isEnabled(), c.aprovar);
    }
    // In Qt clearSelection leaves the current item in place, so the buttons must follow the
    // selection and not the current row.
    f.lsvProtocolos->clearSelection();
    EXPECT_FALSE(f.btnLido->isEnabled() || f.btnAprovar->isEnabled() || f.btnReprovar->isEnabled());
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 0);
}

TEST_F(ProtocolosConcluidos, HistoryShowsAuthorAndEquipmentInDateOrder) {
    const int equipamento = scalar(QStringLiteral("INSERT INTO dbCorporativo.proEquipamento "
                                                  "(nnTombamentoKOV) VALUES ('TB-0042 ') "
                                                  "RETURNING idEquipamento"))
                                    .toInt();
    // The later line is stored first, so insertion order would give the wrong result: the pane has
    // to sort by date, 29/04 before 01/05. The trailing spaces in this text and in the equipment
    // tag must be gone when shown.
    criaHistorico(entregue, QStringLiteral("Trocado o cabo.  "), agora.addDays(-1), tecnico,
                  equipamento);
    criaHistorico(entregue, QStringLiteral("Recebido."), agora.addDays(-3), tecnico);
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, entregue);
    ASSERT_EQ(f.lsvHistorico->topLevelItemCount(), 2);
    EXPECT_EQ(coluna(f.lsvHistorico, 0), (QStringList{QStringLiteral("29/04/2024 14:30"),
                                                      QStringLiteral("01/05/2024 14:30")}));
    EXPECT_EQ(coluna(f.lsvHistorico, 1),
              (QStringList{QStringLiteral("Recebido."), QStringLiteral("Trocado o cabo.")}));
    EXPECT_EQ(coluna(f.lsvHistorico, 2),
              (QStringList{QStringLiteral("JOÃO TÉCNICO"), QStringLiteral("JOÃO TÉCNICO")}));
    // Equipment is optional in a history line, and the line without it gives an empty cell while
    // staying in the list.
    EXPECT_EQ(coluna(f.lsvHistorico, 3), (QStringList{QString(), QStringLiteral("TB-0042")}));
}

TEST_F(ProtocolosConcluidos, ApprovingClosesTheTicketWithAHistoryLine) {
    criaHistorico(entregue, QStringLiteral("Feito."), agora.addDays(-1), tecnico);
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, entregue);
    // Replies are used in the order queued, each tied to the text expected: first the question,
    // then the notice with the ticket number.
    dialogs->answer(mrYes, QStringLiteral("Deseja aprovar o protocolo?"));
    dialogs->answer(mrOk, QStringLiteral("O protocolo nº ") + numero(entregue) +
                                  QStringLiteral(" foi aprovado por você!"));
    QTest::mouseClick(f.btnAprovar, Qt::LeftButton);

    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusSolicitacao")).toInt(), 4);
    // Approval moves only the second state, from 6 to 5, while idStatusSolicitacao stays at 4.
    // That is enough to take the ticket off the list.
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusProducao")).toInt(), 5);
    EXPECT_EQ(historico(entregue),
              (QStringList{QStringLiteral("Feito."), QStringLiteral("Protocolo aprovado.")}));
    // The earlier line has another author and date, so this filter matches only the one written by
    // the approval, under the logged-in user and at the current clock time.
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico"),
                    QStringLiteral("idProtocolo = :p AND idUsuario = :u AND dtHistorico = :d"),
                    {{QStringLiteral("p"), entregue},
                     {QStringLiteral("u"), idCorporativo},
                     {QStringLiteral("d"), agora}}),
              1);
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colTitulo),
              (QStringList{QStringLiteral("CONCLUÍDO"), QStringLiteral("REJEITADO")}));
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 0);
    EXPECT_FALSE(f.btnLido->isEnabled() || f.btnAprovar->isEnabled() || f.btnReprovar->isEnabled());
}

TEST_F(ProtocolosConcluidos, AnsweringNoChangesNothing) {
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, entregue);
    dialogs->answer(mrNo, QStringLiteral("Deseja aprovar o protocolo?"));
    QTest::mouseClick(f.btnAprovar, Qt::LeftButton);
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusProducao")).toInt(), 6);
    EXPECT_EQ(f.lsvProtocolos->topLevelItemCount(), 3);
}

TEST_F(ProtocolosConcluidos, RejectingNeedsTwentyCharactersAndSendsTheTicketBack) {
    criaHistorico(entregue, QStringLiteral("Feito."), agora.addDays(-1), tecnico);
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, entregue);
    const QString vinte = QStringLiteral("A tela continua azul"); // 20 characters
    ASSERT_EQ(vinte.size(), 20);
    // The handler runs inside the later click, when the justification dialog opens, and its return
    // value becomes the dialog's result. It captures vinte by reference, which is valid because
    // the click ends before this scope does.
    dialogs->onModal(QStringLiteral("TfrmMensagemJustificativa"), [&](QDialog& d) {
        auto& j = static_cast<TfrmMensagemJustificativa&>(d);
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Reprovar Protocolo"));
        EXPECT_EQ(j.lblTitulo->text(), QStringLiteral("Justificativa:"));
        // One character short of the limit: 19 are refused with a message and the dialog stays
        // open for a second try.
        j.mmoMsg->setPlainText(vinte.left(19));
        j.btnConfirmar->click();
        EXPECT_NE(j.result(), mrOk);
        // Padding is added to the 20 characters to show that it is trimmed, since the stored
        // reason further down must equal vinte exactly.
        j.mmoMsg->setPlainText(QStringLiteral("  ") + vinte + QStringLiteral(" \n"));
        j.btnConfirmar->click();
        return j.result();
    });
    dialogs->answer(mrOk, QStringLiteral("A justificativa deve conter no mínimo 20 caracteres!"));
    dialogs->answer(mrYes, QStringLiteral("Deseja reprovar o protocolo?"));
    dialogs->answer(mrOk, QStringLiteral("O protocolo nº ") + numero(entregue) +
                                  QStringLiteral(" foi reprovado por você!"));
    QTest::mouseClick(f.btnReprovar, Qt::LeftButton);

    // Rejection resets both states to 1, so the ticket is no longer a delivered one and drops off
    // this list.
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusSolicitacao")).toInt(), 1);
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusProducao")).toInt(), 1);
    EXPECT_EQ(historico(entregue).last(), QStringLiteral("Protocolo reprovado. MOTIVO: ") + vinte);
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colTitulo),
              (QStringList{QStringLiteral("CONCLUÍDO"), QStringLiteral("REJEITADO")}));
    // The history pane keeps the lines it showed.
    EXPECT_EQ(coluna(f.lsvHistorico, 1), QStringList{QStringLiteral("Feito.")});
    EXPECT_FALSE(f.btnLido->isEnabled() || f.btnAprovar->isEnabled() || f.btnReprovar->isEnabled());
}

TEST_F(ProtocolosConcluidos, MarkingARejectionAsReadTakesItOffTheList) {
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, rejeitado);
    dialogs->answer(mrYes, QStringLiteral("Deseja marcar este protocolo como Lido?"));
    QTest::mouseClick(f.btnLido, Qt::LeftButton);
    EXPECT_EQ(campo(rejeitado, QStringLiteral("flRejeicaoLida")).toInt(), 1);
    // Reading a rejection changes only its flag. The ticket stays rejected in state 3 and leaves
    // the list because read rejections are filtered out.
    EXPECT_EQ(campo(rejeitado, QStringLiteral("idStatusSolicitacao")).toInt(), 3);
    EXPECT_EQ(coluna(f.lsvProtocolos, f.colTitulo),
              (QStringList{QStringLiteral("ENTREGUE"), QStringLiteral("CONCLUÍDO")}));
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 0);
}

TEST_F(ProtocolosConcluidos, AFailedHistoryLineUndoesTheApproval) {
    TfrmProtocolosConcluidosOuRejeitados f;
    f.show();
    seleciona(f, entregue);
    // The user's corporate link points at nobody: the history line is refused.
    Local->idUsuarioCorporativo = 999999;
    dialogs->answer(mrYes, QStringLiteral("Deseja aprovar o protocolo?"));
    dialogs->answer(mrOk, QStringLiteral("ERRO: "));
    QTest::mouseClick(f.btnAprovar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.back().text.startsWith(QStringLiteral("ERRO: ")));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // The ticket's states and the history line have to be saved together: once the line is
    // refused, the states must be back at 4 and 6, with no history row left.
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusSolicitacao")).toInt(), 4);
    EXPECT_EQ(campo(entregue, QStringLiteral("idStatusProducao")).toInt(), 6);
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico")), 0);
    // The list was loaded before the user id changed, so three rows also show that the failure did
    // not reload it for user 999999.
    EXPECT_EQ(f.lsvProtocolos->topLevelItemCount(), 3);
}
