/*
 * Runs the actions of the work lists on a service order through stored procedures. RecusaTramite
 * decides from the listed values alone, without the database. The actions open a transaction, have
 * releOS lock the order and compare it with the listed copy, write the event and any change of
 * step, and commit last, so a refusal thrown on the way leaves nothing written. The event's origin
 * is taken from the listed copy, which is right only because releOS has just matched it with the
 * stored step.
 */
#include "TramitesOS.h"
#include "database/procedures/lab/Laboratorio.h"
#include "laboratory/workflow/Etapas.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace lab {

// The first refusal met is the answer, so the order of the tests decides which message the user
// reads; an empty string lets the action go on.
QString RecusaTramite(TramiteEntrega acao, int idAtividade, bool flPresente, bool usuarioAgencia,
                      int idStatusOS) {
    if (!flPresente) return u"Sem Permissão Para Alterar Status de Outras Lojas"_s;
    // Listed only on request; moving it would reopen a closed order.
    if (idStatusOS == StatusOSConcluida) return u"Não é possível alterar uma OS concluída!"_s;
    // Settled before the agency test below: an agency user finishing a delivery at activity 13
    // gets the empty answer here, while any other action of that user falls through to the
    // refusal.
    if (acao == TramiteEntrega::FinalizarEntrega) {
        if (idAtividade != AtividadeAguardandoRetirada && idAtividade != AtividadeAgencia)
            return u"Atividade Atual Não Permite Concluir o Tramite!"_s;
        return {};
    }
    // The agency only hands orders over; its users never move them.
    if (usuarioAgencia) return u"Sem Permissão Para Alterar Status de Outras Lojas"_s;
    if (idAtividade != AtividadeConferenciaLoja)
        return u"Atividade Atual Não Permite Modificar Nessa tela!"_s;
    return {};
}

namespace {
// The OS as it stands now, locked until the action ends; refused when it is
// no longer what the list showed.
qint64 releOS(db::Connection& conn, const OSListada& os) {
    db::Params p;
    p.ParamByName(u"os"_s).Value = os.idOS;
    // The cells below are read by position, so the column order here must stay in step with them.
    // The locking clause comes from the dialect because its syntax depends on the database.
    const db::ResultSet r = conn.execute(
            u"SELECT idWorkflowAtividade, idStatusOS, idUsuario, idLoja FROM labOS WHERE idOS = :os"_s +
                    conn.dialect().forUpdate(),
            p);
    if (r.rowCount() == 0) throw db::Recusa(u"A OS %1 não existe mais."_s.arg(os.cdOS));
    // The requester is compared only when the list had one: an OS listed with requester 0 passes
    // whoever is stored now, while one listed at step 12 and found at step 15 counts as changed.
    const bool mudou = r.cell(0, 0).toLongLong() != os.idWorkflowAtividade ||
                       r.cell(0, 1).toInt() != os.idStatusOS ||
                       (os.idUsuario > 0 && r.cell(0, 2).toLongLong() != os.idUsuario);
    if (mudou)
        throw db::Recusa(
                u"A OS %1 mudou desde que a lista foi montada.\nAtualize a lista e tente de novo."_s
                        .arg(os.cdOS));
    // The store comes from the locked row because OSListada carries none; the concluding actions
    // need it to find the workflow's last step.
    return r.cell(0, 3).toLongLong();
}

// Origin and destination are the same step when the OS stays where it is. The store recorded is
// the operator's, which may differ from the OS's own.
void evento(db::Connection& conn, qint64 idOS, int tipo, const QString& ds, qint64 origem,
            qint64 destino, const Operador& quem) {
    db::StoredProc sp(&conn, u"SPIlabEventoOS"_s);
    sp.ParamByName(u"@idEventoOS"_s).Direction = db::ParamDirection::Output;
    // Text that is blank after trimming goes as null; any other text keeps its outer spaces and is
    // cut to 500 characters.
    sp.ParamByName(u"@dsEvento"_s).Value =
            ds.trimmed().isEmpty() ? QVariant() : QVariant(ds.left(500));
    sp.ParamByName(u"@idTipoEventoOS"_s).Value = tipo;
    sp.ParamByName(u"@idOS"_s).Value = idOS;
    sp.ParamByName(u"@idWorkFlowAtividadeO"_s).Value = origem;
    sp.ParamByName(u"@idWorkFlowAtividadeD"_s).Value = destino;
    sp.ParamByName(u"@idLoja"_s).Value = quem.idLoja;
    sp.ParamByName(u"@idUsuario"_s).Value = quem.idUsuario;
    sp.ExecProc();
    sp.ExigeSucesso(u"O evento da OS não foi gravado; nada foi salvo."_s);
}

void passo(db::Connection& conn, qint64 idOS, qint64 destino) {
    db::StoredProc sp(&conn, u"SPUlabOS_AtividadeAtual"_s);
    sp.ParamByName(u"@idOS"_s).Value = idOS;
    sp.ParamByName(u"@idWorkflowAtividade"_s).Value = destino;
    sp.ExecProc();
    sp.ExigeAceite(u"A atividade da OS não pôde ser alterada."_s);
}
// The OS at `ultima`, its workflow's last step, concluded.
void finaliza(db::Connection& conn, const OSListada& os, qint64 ultima) {
    db::StoredProc sp(&conn, u"SPUlabOS_FinalizaOS"_s);
    sp.ParamByName(u"@idOS"_s).Value = os.idOS;
    sp.ParamByName(u"@idWorkflowAtividade"_s).Value = ultima;
    sp.ParamByName(u"@idStatusOS"_s).Value = StatusOSConcluida;
    sp.ExecProc();
    sp.ExigeAceite(u"A OS %1 não pôde ser finalizada."_s.arg(os.cdOS));
}
} // namespace

void MoveOS(db::Connection& conn, const OSListada& os, qint64 destino, int tipo,
            const QString& dsEvento, const QString& semDestino, const Operador& quem) {
    // Refused before the transaction opens, so no row is locked for a move that has nowhere to go.
    if (destino <= 0) throw db::Recusa(semDestino);
    db::TransactionGuard tx(conn);
    releOS(conn, os);
    evento(conn, os.idOS, tipo, dsEvento, os.idWorkflowAtividade, destino, quem);
    passo(conn, os.idOS, destino);
    tx.Commit();
}

QString TextoEntrega(const QString& nome) { return u"Realizada Entrega :  ( "_s + nome + u" )"_s; }

void EntregaOS(db::Connection& conn, const OSListada& os, const QString& nome,
               const Operador& quem) {
    db::TransactionGuard tx(conn);
    const qint64 loja = releOS(conn, os);
    const auto ultima = UltimaEtapa(conn, loja);
    if (!ultima)
        throw db::Recusa(u"A loja da OS %1 não tem workflow de laboratório."_s.arg(os.cdOS));
    evento(conn, os.idOS, EventoFinalizacao, TextoEntrega(nome), os.idWorkflowAtividade,
           ultima->idWorkflowAtividade, quem);
    // Delivered is done: the OS goes to the workflow's last step concluded,
    // so it leaves the delivery list and its sale shows it attended, also
    // where the delivery step is itself the last one.
    finaliza(conn, os, ultima->idWorkflowAtividade);
    tx.Commit();
}

void RejeitaOS(db::Connection& conn, const OSListada& os, const QString& justificativa,
               const Operador& quem) {
    db::TransactionGuard tx(conn);
    releOS(conn, os);
    evento(conn, os.idOS, EventoRejeicao, justificativa, os.idWorkflowAtividade,
           os.idWorkflowAtividade, quem);
    db::StoredProc aviso(&conn, u"SPIproNotificacao"_s);
    aviso.ParamByName(u"@idNotificacao"_s).Direction = db::ParamDirection::Output;
    // An OS listed without a requester sends a null user, not the number 0.
    aviso.ParamByName(u"@idUsuarioNotifica"_s).Value =
            os.idUsuario > 0 ? QVariant(os.idUsuario) : QVariant();
    aviso.ParamByName(u"@idTipoNotificacao"_s).Value = NotificacaoAtividadeOS;
    aviso.ParamByName(u"@idChaveTabela"_s).Value = os.idOS;
    aviso.ExecProc();
    // Comes before the commit, so a refused notice takes the rejection event back with it.
    aviso.ExigeAceite(u"O solicitante da OS não pôde ser notificado; nada foi salvo."_s);
    tx.Commit();
}

void ObservaOS(db::Connection& conn, const OSListada& os, const QString& texto,
               const Operador& quem) {
    db::TransactionGuard tx(conn);
    releOS(conn, os);
    evento(conn, os.idOS, EventoObservacao, texto, os.idWorkflowAtividade, os.idWorkflowAtividade,
           quem);
    tx.Commit();
}

// One transaction spans the loop: if the third OS is refused, the first two are undone as well,
// and the locked rows stay locked until the commit.
void FinalizaOS(db::Connection& conn, const QList<OSListada>& lista, const Operador& quem) {
    db::TransactionGuard tx(conn);
    for (const OSListada& os : lista) {
        const qint64 loja = releOS(conn, os);
        const auto ultima = UltimaEtapa(conn, loja);
        if (!ultima)
            throw db::Recusa(u"A loja da OS %1 não tem workflow de laboratório."_s.arg(os.cdOS));
        // The OS is concluded before its event is written, yet the event still gets the old step,
        // since `os` is the listed copy and does not change.
        finaliza(conn, os, ultima->idWorkflowAtividade);
        evento(conn, os.idOS, EventoFinalizacao, TextoFinalizacaoMultipla, os.idWorkflowAtividade,
               ultima->idWorkflowAtividade, quem);
    }
    tx.Commit();
}

} // namespace lab
