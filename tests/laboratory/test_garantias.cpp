// The warranty request's status flow: what each action writes, whose right it
// needs, from which statuses, and that a refusal or a failure inside an
// action leaves nothing written.
#include "PosVendaTest.h"
#include "laboratory/aftersale/Garantias.h"

using namespace Qt::StringLiterals;

namespace {

using namespace garantias;

// Fixture for the tests below. SetUp leaves one sale in one store, one frame product, one warranty
// occurrence type, two parts and one damage. Maria registers the requests and the attendant
// inherited from PosVendaTest acts on them, so a wrong recipient or author shows up in the checks.
// The readers turn table rows into strings, so that a whole outcome is compared in one line.
class Garantias : public PosVendaTest {
protected:
    // The base must run first, because the helpers used here rest on what it sets up. A fatal
    // failure inside it ends only that function and not this one, hence the HasFatalFailure test
    // before anything is inserted.
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        const int loja1 = loja(1, u"LOJA CENTRO"_s, regiao(u"SUL"_s));
        idVenda = venda(501, loja1, pessoa(u"CLIENTE"_s));
        armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s);
        tipoGarantia = tipo(u"GARANTIA DE ARMACAO"_s, true);
        maria = usuario(u"MARIA DA LOJA"_s, u"maria"_s);
        // Requests are filed on sales of the stores their users work for.
        vinculaLoja(maria, loja1);
        // Both users are linked to the sale's store: Maria registers on it and the attendant
        // changes the requests afterwards.
        vinculaLoja(idAtendente, loja1);
        // Status 3 gets a name here because the note and the event of a change to it spell that
        // name out: NOVA PARA EM ANALISE.
        exec(u"INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (3, 'EM ANALISE')"_s);
        parte = novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('HASTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        // A second part that dados() leaves out, so that a test can add it to a request that
        // already has the first.
        outraParte =
                novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('PONTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        avaria =
                novo(u"INSERT INTO comAvaria (dsAvaria) VALUES ('QUEBRA') RETURNING idAvaria"_s, {})
                        .toInt();
    }
    // Builds the acting user with a fixed clock and with just the rights in `codigos`. The lambda
    // holds its own copy of the list, so the Agente stays valid after the argument is gone. An
    // empty list means every right asked for is denied.
    Agente agente(int idUsuario, QList<int> codigos) {
        return {idUsuario, QDateTime(QDate(2026, 3, 16), QTime(10, 0)),
                [codigos](int op) { return codigos.contains(op); }};
    }
    // A request with one part and one damage. With a sale it carries the sale's key; without one
    // it is of type 2 and its sale key is 0, which is the stock request of the flow table.
    Dados dados(bool comVenda) {
        Dados d;
        d.idTipoSolicitacao = comVenda ? TipoSolicitacaoVenda : 2;
        d.idVenda = comVenda ? idVenda : 0;
        d.idProduto = armacao;
        d.dsObservacao = u"Haste quebrada sem queda"_s;
        d.partes = {parte};
        d.avarias = {avaria};
        return d;
    }
    // A request registered by the store's user, then put in `status`.
    int registrada(bool comVenda, int status) {
        // Maria registers, whoever acts later, so the expected recipient of a notification is her
        // and not the attendant. The result is checked with EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        const Resultado r = Registra(conn(), agente(maria, {OpRegistrar}), dados(comVenda),
                                     {tipoGarantia, QDate(2026, 3, 16)});
        EXPECT_TRUE(r.ok) << r.mensagem.toStdString();
        // The status is written straight to the table, past the flow's own rules, so that a case
        // can start from any status, such as 8, without playing the steps that lead there.
        exec(u"UPDATE comSolicitacaoGarantia SET idStatus = :s WHERE idSolicitacao = :id"_s,
             {{u"s"_s, status}, {u"id"_s, r.idSolicitacao}});
        // Registering on a sale writes an event of its own. Removing it leaves eventos() with just
        // what the action under test writes.
        exec(u"DELETE FROM tbgEventoVenda"_s);
        return r.idSolicitacao;
    }
    // The request's notes in the order they were written. Author and confidentiality are checked
    // here for each row, so callers compare the texts alone; a note written by anybody but the
    // attendant fails the test even where its text is right.
    QStringList notas(int s) {
        const db::ResultSet r = conn().execute(
                u"SELECT dsHistorico, idUsuario, flConfidencial FROM comHistoricoSolicitacaoGarantia WHERE idSolicitacao = "_s +
                QString::number(s) + u" ORDER BY idHistorico"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            EXPECT_EQ(r.cell(i, 1).toInt(), idAtendente) << "the acting user writes the note";
            EXPECT_EQ(r.cell(i, 2).toInt(), 0) << "notes of the system are never confidential";
            out << r.cell(i, 0).toString();
        }
        return out;
    }
    // Each event as "sale/type/text", in order of writing. The whole table is read, with no filter
    // by request, so a caller that wants one action's events needs the table emptied first, as
    // registrada() does.
    QStringList eventos() {
        const db::ResultSet r = conn().execute(
                u"SELECT idVenda, idTipoEvento, dsEvento FROM tbgEventoVenda ORDER BY idEventoVenda"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << u"%1/%2/%3"_s.arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                     r.cell(i, 2).toString());
        return out;
    }
    // Each notification as "user/type/key". It reads the whole table without an ORDER BY, so the
    // callers compare at most one row and clear the table between cases.
    QStringList notificacoes() {
        const db::ResultSet r = conn().execute(
                u"SELECT idUsuarioNotifica, idTipoNotificacao, idChaveTabela FROM proNotificacao"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << u"%1/%2/%3"_s.arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                     r.cell(i, 2).toString());
        return out;
    }
    int status(int s) {
        return scalar(u"SELECT idStatus FROM comSolicitacaoGarantia WHERE idSolicitacao = :s"_s,
                      {{u"s"_s, s}})
                .toInt();
    }
    int idVenda = 0, armacao = 0, tipoGarantia = 0, maria = 0, parte = 0, outraParte = 0,
        avaria = 0;
};

TEST_F(Garantias, RegisteringWritesTheRequestItsOccurrenceEventPartsAndDamages) {
    const Resultado r = Registra(conn(), agente(maria, {OpRegistrar}), dados(true),
                                 {tipoGarantia, QDate(2026, 3, 16)});
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(status(r.idSolicitacao), StatusNova);
    // The query needs no WHERE because this is the first request of the test. The code shown to
    // users is expected to equal the key.
    EXPECT_EQ(scalar(u"SELECT cdSolicitacao FROM comSolicitacaoGarantia"_s).toInt(),
              r.idSolicitacao);
    // The occurrence is found by its type and must point back to the request, which proves that
    // the two rows are linked and not merely both written.
    EXPECT_EQ(
            scalar(u"SELECT idSolicitacaoGarantia FROM tbgOcorrencia WHERE idTipoOcorrencia = :t"_s,
                   {{u"t"_s, tipoGarantia}})
                    .toInt(),
            r.idSolicitacao);
    EXPECT_EQ(eventos(), QStringList{u"%1/12/Criação de Solicitação de Garantia"_s.arg(idVenda)});
    EXPECT_EQ(contaLinhas(u"comSolicitacaoParteOculos"_s), 1);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoAvaria"_s), 1);

    // Without the right nothing is written.
    const Resultado sem =
            Registra(conn(), agente(maria, {}), dados(true), {tipoGarantia, QDate(2026, 3, 16)});
    // The count stays at 1, the request registered above, so the refused call added no second row.
    EXPECT_FALSE(sem.ok);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoGarantia"_s), 1);
}

TEST_F(Garantias, TheStatusFlowWritesNoteNotificationAndEventOnlyWithTheChange) {
    enum Acao { Finalizar, Desativar, EditarPara7, EditarPara3, EditarSemMudar };
    // One row of the flow table: the request starts in `de`, `acao` is tried with the rights in
    // `codigos`, and the request must end in `para`. In a refused case `para` equals `de` and the
    // notes, notification and event are empty. `evento` keeps a %1 that is filled with the
    // request's key once it is known.
    struct Caso {
        const char* nome;
        bool venda;
        int de;
        Acao acao;
        QList<int> codigos;
        bool ok;
        int para;
        QStringList notas;
        bool notifica;
        QString evento; // "" for none
    };
    // Used both as the argument of Desativa and as the expected note, since a deactivation records
    // the typed reason itself instead of a fixed text.
    const QString justificativa = u"Cliente desistiu da garantia na loja"_s;
    const Caso casos[] = {
            {"finalise from 7",
             true,
             7,
             Finalizar,
             {OpFinalizar},
             true,
             8,
             {u"FINALIZAÇÃO DE GARANTIA"_s},
             false,
             u"Finalizada a solicitação de garantia Nº: %1"_s},
            {"finalise from 1 is refused",
             true,
             1,
             Finalizar,
             {OpFinalizar},
             false,
             1,
             {},
             false,
             {}},
            {"finalise without the right", true, 7, Finalizar, {}, false, 7, {}, false, {}},
            {"deactivate even a finalised request",
             true,
             8,
             Desativar,
             {OpDesativar},
             true,
             9,
             {justificativa},
             true,
             u"Desativada a solicitação de garantia Nº: %1"_s},
            {"deactivate without the right", true, 1, Desativar, {}, false, 1, {}, false, {}},
            {"edit to 7 notifies",
             true,
             1,
             EditarPara7,
             {OpAlterarStatus},
             true,
             7,
             {u"ALTERADO STATUS DE NOVA PARA DEVOLVIDA PARA A LOJA"_s},
             true,
             u"ALTERADO STATUS DE NOVA PARA DEVOLVIDA PARA A LOJA solicitação de garantia Nº: %1"_s},
            {"edit to another status does not notify",
             true,
             1,
             EditarPara3,
             {OpAlterarStatus},
             true,
             3,
             {u"ALTERADO STATUS DE NOVA PARA EM ANALISE"_s},
             false,
             u"ALTERADO STATUS DE NOVA PARA EM ANALISE solicitação de garantia Nº: %1"_s},
            {"edit keeping the status writes nothing of it",
             true,
             1,
             EditarSemMudar,
             {},
             true,
             1,
             {},
             false,
             {}},
            {"edit of a finalised request is refused",
             true,
             8,
             EditarPara3,
             {OpAlterarStatus},
             false,
             8,
             {},
             false,
             {}},
            {"a new status needs the right", true, 1, EditarPara7, {}, false, 1, {}, false, {}},
            {"a stock request has no sale event",
             false,
             1,
             EditarPara7,
             {OpAlterarStatus},
             true,
             7,
             {u"ALTERADO STATUS DE NOVA PARA DEVOLVIDA PARA A LOJA"_s},
             true,
             {}},
    };
    for (const Caso& c : casos) {
        // Cleared by hand because registrada() empties just the event table. Notes need no
        // clearing: they are read by request and each case registers a new one.
        exec(u"DELETE FROM proNotificacao"_s);
        const int s = registrada(c.venda, c.de);
        const Agente a = agente(idAtendente, c.codigos);
        Resultado r;
        switch (c.acao) {
        case Finalizar: r = Finaliza(conn(), a, s); break;
        case Desativar: r = Desativa(conn(), a, s, justificativa); break;
        case EditarPara7: r = Altera(conn(), a, s, dados(c.venda), StatusEnviadaLoja); break;
        case EditarPara3: r = Altera(conn(), a, s, dados(c.venda), 3); break;
        // Passing the current status back is an edit without a status change. That case holds no
        // rights at all and must still succeed, because the right is asked for a new status and
        // not for the edit.
        case EditarSemMudar: r = Altera(conn(), a, s, dados(c.venda), c.de); break;
        }
        EXPECT_EQ(r.ok, c.ok) << c.nome << ": " << r.mensagem.toStdString();
        // Success and message exclude each other: an accepted action has an empty message and a
        // refused one has to carry a text.
        EXPECT_EQ(r.ok, r.mensagem.isEmpty()) << c.nome << " says why it refused";
        EXPECT_EQ(status(s), c.para) << c.nome;
        EXPECT_EQ(notas(s), c.notas) << c.nome;
        // The notice goes to the user who registered, with type 2 and the request as key. For user
        // 5 and request 3 the expected row is "5/2/3".
        EXPECT_EQ(notificacoes(),
                  c.notifica ? QStringList{u"%1/2/%2"_s.arg(maria).arg(s)} : QStringList{})
                << c.nome;
        // For sale 4 and request 3, finalising must give "4/12/Finalizada a solicitação de
        // garantia Nº: 3". The stock request expects no event although its status changes, as it
        // has no sale to hang one on.
        EXPECT_EQ(eventos(), c.evento.isEmpty()
                                     ? QStringList{}
                                     : QStringList{u"%1/12/"_s.arg(idVenda) + c.evento.arg(s)})
                << c.nome;
    }
    // Finalising anything but 7 says why.
    const int s = registrada(true, 1);
    EXPECT_EQ(Finaliza(conn(), agente(idAtendente, {OpFinalizar}), s).mensagem,
              u"Somente Garantias com Status Enviado a Loja Pode Ser Finalizado!"_s);
}

TEST_F(Garantias, AFailureInsideAnActionLeavesNothing) {
    const int s = registrada(true, 1);
    // The notification cannot be written: neither the status nor the note stays.
    exec(u"DROP TABLE proNotificacao"_s);
    // A database failure leaves the action as an exception, while a refusal comes back as a
    // Resultado with ok false. The checks after it show that the status and the note were undone
    // along with the failed notification.
    EXPECT_ANY_THROW(Desativa(conn(), agente(idAtendente, {OpDesativar}), s,
                              u"Cliente desistiu da garantia na loja"_s));
    EXPECT_EQ(status(s), StatusNova);
    EXPECT_TRUE(notas(s).isEmpty());
    EXPECT_TRUE(eventos().isEmpty());

    // A note longer than its column is refused, and with it the deactivation.
    const Resultado r = Desativa(conn(), agente(idAtendente, {OpDesativar}), s, QString(251, u'x'));
    // The notification table is still missing here, so a returned refusal instead of an exception
    // shows that the length was checked before the notification was tried.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(status(s), StatusNova);
}

TEST_F(Garantias, PartsAndDamagesAreSavedAsADifference) {
    const int s = registrada(true, 1);
    // The row's own key is remembered before the edit. Deleting all parts and inserting them again
    // would keep the count right but give this part a new key, which the comparison below catches.
    const int antes =
            scalar(u"SELECT idSolicitacaoParteOculos FROM comSolicitacaoParteOculos WHERE idParte = :p"_s,
                   {{u"p"_s, parte}})
                    .toInt();
    Dados d = dados(true);
    // From one part and one damage to two parts and no damage: one row kept, one added, one
    // removed. The empty list must clear the damages and not be read as "unchanged".
    d.partes = {parte, outraParte};
    d.avarias = {};
    ASSERT_TRUE(Altera(conn(), agente(idAtendente, {}), s, d, StatusNova).ok);
    EXPECT_EQ(
            scalar(u"SELECT idSolicitacaoParteOculos FROM comSolicitacaoParteOculos WHERE idParte = :p"_s,
                   {{u"p"_s, parte}})
                    .toInt(),
            antes)
            << "a part still ticked keeps its row";
    EXPECT_EQ(contaLinhas(u"comSolicitacaoParteOculos"_s), 2);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoAvaria"_s), 0);
}

TEST_F(Garantias, DeletingNeedsItsRight) {
    const int s = registrada(true, 1);
    // The refusal is tried first, on the same request that is then deleted, so the remaining row
    // proves that the right alone made the difference.
    EXPECT_FALSE(Exclui(conn(), agente(idAtendente, {}), s).ok);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoGarantia"_s), 1);
    EXPECT_TRUE(Exclui(conn(), agente(idAtendente, {OpExcluir}), s).ok);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoGarantia"_s), 0);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoParteOculos"_s), 0);
    EXPECT_EQ(contaLinhas(u"tbgOcorrencia"_s), 1) << "the occurrence stays in the sale's history";
}

} // namespace
