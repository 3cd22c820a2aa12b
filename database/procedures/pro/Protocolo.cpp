/*
 * Keeps support tickets and their history lines: it opens, changes and deletes tickets, sets their
 * states and adds lines to them. Inserts check through existe that the rows they depend on are
 * there, while the plain updates and the delete learn it from the number of rows changed. Success
 * returns the key of the row concerned and failure -1; SPIproProtocolo2 adds 0 for a change that
 * came too late. The request state decides that case, so SPUproProtocolo_AlteraStatus controls
 * whether a requester can still edit.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

// IT support tickets of the corporate database. The procedures run on the
// connection they are called on (the corporate one in the program) and name
// every table with its schema, so they work on either connection.
namespace database {

namespace {

using db::ProcContext;
const QString idProtocolo = u"@idProtocolo"_s;
const QString nnProtocolo = u"@nnProtocolo"_s;
const QString dtProtocolo = u"@dtProtocolo"_s;
const QString dsTitulo = u"@dsTitulo"_s;
const QString dsEMail = u"@dsEMail"_s;
const QString dsTelefone = u"@dsTelefone"_s;
const QString dsSolicitacao = u"@dsSolicitacao"_s;
const QString idSolicitante = u"@idSolicitante"_s;
const QString idFilial = u"@idFilial"_s;
const QString idStatusSolicitacao = u"@idStatusSolicitacao"_s;
const QString idStatusProducao = u"@idStatusProducao"_s;
const QString idAssunto = u"@idAssunto"_s;
const QString dtPrevisao = u"@dtPrevisao"_s;
const QString dtConclusao = u"@dtConclusao"_s;
const QString nmResponsavel = u"@nmResponsavel"_s;
const QString flRejeicaoLida = u"@flRejeicaoLida"_s;
const QString idHistorico = u"@idHistorico"_s;
const QString dtHistorico = u"@dtHistorico"_s;
const QString dsHistorico = u"@dsHistorico"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idEquipamento = u"@idEquipamento"_s;

// A missing flag is stored as 0, so the column receives 0 or 1 and not null.
QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

// The query passed in must return a count and take the key as :id. A null key answers false
// without asking the database.
bool existe(db::ProcContext& c, const QString& sql, const QVariant& chave) {
    if (chave.isNull()) return false;
    return c.scalar(sql, {{u"id"_s, chave}}).toLongLong() > 0;
}

const QString sqlContaUsuarioCorporativo =
        u"SELECT COUNT(*) FROM dbCorporativo.SegUsuario WHERE idPessoa = :id"_s;

// A user is known by the idPessoa key, which is what @idUsuario and @idSolicitante both have to
// carry.
bool usuarioExiste(db::ProcContext& c, const QVariant& id) {
    return existe(c, sqlContaUsuarioCorporativo, id);
}

const QString sqlContaProtocolo =
        u"SELECT COUNT(*) FROM dbCorporativo.ProProtocolo WHERE idProtocolo = :id"_s;

bool protocoloExiste(db::ProcContext& c, const QVariant& id) {
    return existe(c, sqlContaProtocolo, id);
}

// Used when the caller sends no date, so that the time comes from the database and not from the
// workstation's clock.
const QString sqlAgora = u"SELECT ivelo_now()"_s;
const QString sqlInsereHistorico =
        u"INSERT INTO dbCorporativo.ProHistorico (idProtocolo, dtHistorico, dsHistorico, "
        "idUsuario, idEquipamento) VALUES (:p, :d, :t, :u, :e) "
        "RETURNING idHistorico"_s;

// A history line of a ticket; -1 when the author is no corporate user or the
// ticket does not exist (nothing is written then).
void insereHistorico(db::ProcContext& c, const QVariant& equipamento) {
    // Both tests run before the insert, so a refused line leaves nothing behind. They share the
    // result -1, and the caller cannot tell from it which of the two failed.
    if (!usuarioExiste(c, c.in(idUsuario)) || !protocoloExiste(c, c.in(idProtocolo))) {
        c.setRetorno(-1);
        return;
    }
    // A date sent by the caller is kept, which allows a line to be entered for an earlier moment.
    const QVariant quando = c.isNull(dtHistorico) ? c.scalar(sqlAgora) : c.in(dtHistorico);
    const db::ResultSet r = c.exec(sqlInsereHistorico, {{u"p"_s, c.in(idProtocolo)},
                                                        {u"d"_s, quando},
                                                        {u"t"_s, c.inText(dsHistorico)},
                                                        {u"u"_s, c.in(idUsuario)},
                                                        {u"e"_s, equipamento}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idHistorico, id);
    c.setRetorno(id);
}

const QString sqlInsereProtocolo =
        u"INSERT INTO dbCorporativo.ProProtocolo (nnProtocolo, dtProtocolo, dsTitulo, dsEmail, "
        "dsTelefone, dsSolicitacao, idSolicitante, idFilial, idAssunto, idStatusSolicitacao, "
        "idStatusProducao, dtPrevisao, dtconclusao, nmResponsavel, flRejeicaoLida) "
        "VALUES (:nn, :dt, :ti, :em, :te, :so, :sol, :fi, :asu, :ss, :sp, :pr, :co, :re, "
        ":lida) RETURNING idProtocolo"_s;
// The number can only be copied from the key once the row exists, hence a second statement. A
// ticket inserted with key 812 and no number becomes number 812; one inserted with number 5000
// fails the IS NULL test and keeps 5000.
const QString sqlNumeraProtocolo =
        u"UPDATE dbCorporativo.ProProtocolo SET nnProtocolo = idProtocolo "
        "WHERE idProtocolo = :id AND nnProtocolo IS NULL"_s;
// The condition tests the state stored before the update, while :ss is the new one. A change that
// sends state 2 is therefore still accepted on a ticket in state 1, but it is the last one this
// statement lets through. The ticket number, forecast, conclusion and responsible person are not
// touched, even if the caller sends them.
const QString sqlAlteraProtocoloNaoAssumido =
        u"UPDATE dbCorporativo.ProProtocolo SET dtProtocolo = :dt, dsTitulo = :ti, dsEmail = :em, "
        "dsTelefone = :te, dsSolicitacao = :so, idSolicitante = :sol, idFilial = COALESCE(:fi, "
        "idFilial), idAssunto = :asu, idStatusSolicitacao = :ss, idStatusProducao = :sp, "
        "flRejeicaoLida = :lida WHERE idProtocolo = :id AND idStatusSolicitacao = 1"_s;

// A new ticket (no @idProtocolo), or the requester's change of one. The
// ticket number is given here. A change is written only while the IT
// department has not taken the ticket (request state 1); otherwise nothing
// is written and @Retorno is 0. -1: no such ticket, or the requester is
// no corporate user.
void SPIproProtocolo2(ProcContext& c) {
    // The requester is tested first, for new tickets and changes alike, so an unknown requester
    // gives -1 before the ticket is looked at.
    if (!usuarioExiste(c, c.in(idSolicitante))) {
        c.setRetorno(-1);
        return;
    }
    // The value serves both branches: a change sent without @dtProtocolo also sets the ticket's
    // date to the current time.
    const QVariant quando = c.isNull(dtProtocolo) ? c.scalar(sqlAgora) : c.in(dtProtocolo);
    // @idProtocolo works in both directions: zero or less asks for a new ticket and is replaced by
    // the new key below, a positive value names the ticket to change.
    if (c.inInt(idProtocolo) <= 0) {
        const db::ResultSet r =
                c.exec(sqlInsereProtocolo, {{u"nn"_s, c.in(nnProtocolo)},
                                            {u"dt"_s, quando},
                                            {u"ti"_s, c.in(dsTitulo)},
                                            {u"em"_s, c.in(dsEMail)},
                                            {u"te"_s, c.in(dsTelefone)},
                                            {u"so"_s, c.in(dsSolicitacao)},
                                            {u"sol"_s, c.in(idSolicitante)},
                                            {u"fi"_s, c.in(idFilial)},
                                            {u"asu"_s, c.in(idAssunto)},
                                            {u"ss"_s, c.in(idStatusSolicitacao)},
                                            {u"sp"_s, c.in(idStatusProducao)},
                                            {u"pr"_s, c.in(dtPrevisao)},
                                            {u"co"_s, c.in(dtConclusao)},
                                            {u"re"_s, c.in(nmResponsavel)},
                                            {u"lida"_s, flag(c.in(flRejeicaoLida))}});
        const qint64 id = r.cell(0, 0).toLongLong();
        // The ticket number follows the key unless the caller gave one.
        c.exec(sqlNumeraProtocolo, {{u"id"_s, id}});
        c.out(idProtocolo, id);
        c.setRetorno(id);
        return;
    }
    // Testing for the ticket separately is what keeps -1 and 0 apart. Without it, a missing ticket
    // and one already taken would both show up as an update that changed no row.
    if (!protocoloExiste(c, c.in(idProtocolo))) {
        c.setRetorno(-1);
        return;
    }
    // The branch stays as it was when the caller does not send one.
    const qint64 n = c.exec(sqlAlteraProtocoloNaoAssumido, {{u"dt"_s, quando},
                                                            {u"ti"_s, c.in(dsTitulo)},
                                                            {u"em"_s, c.in(dsEMail)},
                                                            {u"te"_s, c.in(dsTelefone)},
                                                            {u"so"_s, c.in(dsSolicitacao)},
                                                            {u"sol"_s, c.in(idSolicitante)},
                                                            {u"fi"_s, c.in(idFilial)},
                                                            {u"asu"_s, c.in(idAssunto)},
                                                            {u"ss"_s, c.in(idStatusSolicitacao)},
                                                            {u"sp"_s, c.in(idStatusProducao)},
                                                            {u"lida"_s, flag(c.in(flRejeicaoLida))},
                                                            {u"id"_s, c.in(idProtocolo)}})
                             .rowsAffected;
    // The ticket was found above, so no changed row means that its stored request state is not 1.
    c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(0));
}

// The history is deleted by ticket key, all lines at once; a single line cannot be removed through
// these procedures.
const QString sqlExcluiHistorico =
        u"DELETE FROM dbCorporativo.ProHistorico WHERE idProtocolo = :id"_s;
const QString sqlExcluiProtocolo =
        u"DELETE FROM dbCorporativo.ProProtocolo WHERE idProtocolo = :id"_s;

// Deletes a ticket with its history; -1 when there is no such ticket.
void SPDproProtocolo(ProcContext& c) {
    // The lines go first, because they refer to the ticket and would otherwise be left pointing to
    // a row that is gone. The result depends on the ticket row alone.
    c.exec(sqlExcluiHistorico, {{u"id"_s, c.in(idProtocolo)}});
    const qint64 n = c.exec(sqlExcluiProtocolo, {{u"id"_s, c.in(idProtocolo)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
}

// Unlike the requester's change, this one does not look at the stored state. Moving a ticket away
// from request state 1 closes it to SPIproProtocolo2, and setting it back to 1 opens it again.
// Both columns are written each time, so the caller has to send the state it does not want to
// change as well.
const QString sqlAlteraStatusProtocolo =
        u"UPDATE dbCorporativo.ProProtocolo SET idStatusSolicitacao = :ss, idStatusProducao = :sp "
        "WHERE idProtocolo = :id"_s;

// Sets both states of a ticket; -1 when there is no such ticket.
void SPUproProtocolo_AlteraStatus(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraStatusProtocolo, {{u"ss"_s, c.in(idStatusSolicitacao)},
                                                       {u"sp"_s, c.in(idStatusProducao)},
                                                       {u"id"_s, c.in(idProtocolo)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
}

// The value comes from the caller, so false, or a missing @flRejeicaoLida, sets the rejection back
// to unread.
const QString sqlMarcaRejeicaoLida =
        u"UPDATE dbCorporativo.ProProtocolo SET flRejeicaoLida = :lida "
        "WHERE idProtocolo = :id"_s;

// The requester has read the IT department's rejection; -1 when there is no such ticket.
void SPUproProtocolo_RejeicaoLida(ProcContext& c) {
    const qint64 n = c.exec(sqlMarcaRejeicaoLida,
                            {{u"lida"_s, flag(c.in(flRejeicaoLida))}, {u"id"_s, c.in(idProtocolo)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
}

// History lines: with the equipment named in the line, and without (release tool).
void SPIproHistorico2(ProcContext& c) { insereHistorico(c, c.in(idEquipamento)); }

// The empty value stores a null equipment. It is passed as an argument because @idEquipamento is
// not in this procedure's registered list, so the shared insereHistorico must not read it from the
// context itself.
void SPIproHistorico(ProcContext& c) { insereHistorico(c, QVariant()); }

} // namespace

// Registers the procedures under the names callers use. @idHistorico is listed for both history
// inserts although they only write it, to hand back the key of the new line.
void registerProProtocolo() {
    db::ProcRegistry::add(u"SPIproProtocolo2"_s,
                          {idProtocolo, nnProtocolo, dtProtocolo, dsTitulo, dsEMail, dsTelefone,
                           dsSolicitacao, idSolicitante, idFilial, idStatusSolicitacao,
                           idStatusProducao, idAssunto, dtPrevisao, dtConclusao, nmResponsavel,
                           flRejeicaoLida},
                          SPIproProtocolo2);
    db::ProcRegistry::add(u"SPDproProtocolo"_s, {idProtocolo}, SPDproProtocolo);
    db::ProcRegistry::add(u"SPUproProtocolo_AlteraStatus"_s,
                          {idProtocolo, idStatusSolicitacao, idStatusProducao},
                          SPUproProtocolo_AlteraStatus);
    db::ProcRegistry::add(u"SPUproProtocolo_RejeicaoLida"_s, {idProtocolo, flRejeicaoLida},
                          SPUproProtocolo_RejeicaoLida);
    db::ProcRegistry::add(
            u"SPIproHistorico2"_s,
            {idHistorico, dtHistorico, dsHistorico, idUsuario, idProtocolo, idEquipamento},
            SPIproHistorico2);
    db::ProcRegistry::add(u"SPIproHistorico"_s,
                          {idHistorico, dtHistorico, dsHistorico, idUsuario, idProtocolo},
                          SPIproHistorico);
}

} // namespace database
