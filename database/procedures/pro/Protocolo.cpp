#include "database/Procedures.h"

// IT support tickets of the corporate database. The procedures run on the
// connection they are called on (the corporate one in the program) and name
// every table with its schema, so they work on either connection.
namespace database {

namespace {
const QString idProtocolo = QStringLiteral("@idProtocolo");
const QString nnProtocolo = QStringLiteral("@nnProtocolo");
const QString dtProtocolo = QStringLiteral("@dtProtocolo");
const QString dsTitulo = QStringLiteral("@dsTitulo");
const QString dsEMail = QStringLiteral("@dsEMail");
const QString dsTelefone = QStringLiteral("@dsTelefone");
const QString dsSolicitacao = QStringLiteral("@dsSolicitacao");
const QString idSolicitante = QStringLiteral("@idSolicitante");
const QString idFilial = QStringLiteral("@idFilial");
const QString idStatusSolicitacao = QStringLiteral("@idStatusSolicitacao");
const QString idStatusProducao = QStringLiteral("@idStatusProducao");
const QString idAssunto = QStringLiteral("@idAssunto");
const QString dtPrevisao = QStringLiteral("@dtPrevisao");
const QString dtConclusao = QStringLiteral("@dtConclusao");
const QString nmResponsavel = QStringLiteral("@nmResponsavel");
const QString flRejeicaoLida = QStringLiteral("@flRejeicaoLida");
const QString idHistorico = QStringLiteral("@idHistorico");
const QString dtHistorico = QStringLiteral("@dtHistorico");
const QString dsHistorico = QStringLiteral("@dsHistorico");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idEquipamento = QStringLiteral("@idEquipamento");

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

bool existe(db::ProcContext& c, const QString& sql, const QVariant& chave) {
    if (chave.isNull()) return false;
    return c.scalar(sql, {{QStringLiteral("id"), chave}}).toLongLong() > 0;
}

bool usuarioExiste(db::ProcContext& c, const QVariant& id) {
    return existe(c, QStringLiteral("SELECT COUNT(*) FROM dbCorporativo.SegUsuario WHERE idPessoa = :id"), id);
}

bool protocoloExiste(db::ProcContext& c, const QVariant& id) {
    return existe(c, QStringLiteral("SELECT COUNT(*) FROM dbCorporativo.ProProtocolo WHERE idProtocolo = :id"), id);
}

// A history line of a ticket; -1 when the author is no corporate user or the
// ticket does not exist (nothing is written then).
void insereHistorico(db::ProcContext& c, const QVariant& equipamento) {
    if (!usuarioExiste(c, c.in(idUsuario)) || !protocoloExiste(c, c.in(idProtocolo))) {
        c.setRetorno(-1);
        return;
    }
    const QVariant quando = c.isNull(dtHistorico) ? c.scalar(QStringLiteral("SELECT ivelo_now()")) : c.in(dtHistorico);
    const db::ResultSet r = c.exec(QStringLiteral(
        "INSERT INTO dbCorporativo.ProHistorico (idProtocolo, dtHistorico, dsHistorico, idUsuario, idEquipamento) "
        "VALUES (:p, :d, :t, :u, :e) RETURNING idHistorico"),
        {{QStringLiteral("p"), c.in(idProtocolo)},
         {QStringLiteral("d"), quando},
         {QStringLiteral("t"), c.inText(dsHistorico)},
         {QStringLiteral("u"), c.in(idUsuario)},
         {QStringLiteral("e"), equipamento}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idHistorico, id);
    c.setRetorno(id);
}
} // namespace

void registerProProtocolo() {
    using db::ProcContext;

    // A new ticket (no @idProtocolo), or the requester's change of one. The
    // ticket number is given here. A change is written only while the IT
    // department has not taken the ticket (request state 1); otherwise nothing
    // is written and @Retorno is 0. -1: no such ticket, or the requester is
    // no corporate user.
    db::ProcRegistry::add(QStringLiteral("SPIproProtocolo2"),
        {idProtocolo, nnProtocolo, dtProtocolo, dsTitulo, dsEMail, dsTelefone, dsSolicitacao, idSolicitante, idFilial,
         idStatusSolicitacao, idStatusProducao, idAssunto, dtPrevisao, dtConclusao, nmResponsavel, flRejeicaoLida},
        [](ProcContext& c) {
            if (!usuarioExiste(c, c.in(idSolicitante))) {
                c.setRetorno(-1);
                return;
            }
            const QVariant quando = c.isNull(dtProtocolo) ? c.scalar(QStringLiteral("SELECT ivelo_now()")) : c.in(dtProtocolo);
            if (c.inInt(idProtocolo) <= 0) {
                const db::ResultSet r = c.exec(QStringLiteral(
                    "INSERT INTO dbCorporativo.ProProtocolo (nnProtocolo, dtProtocolo, dsTitulo, dsEmail, dsTelefone, "
                    "dsSolicitacao, idSolicitante, idFilial, idAssunto, idStatusSolicitacao, idStatusProducao, "
                    "dtPrevisao, dtconclusao, nmResponsavel, flRejeicaoLida) "
                    "VALUES (:nn, :dt, :ti, :em, :te, :so, :sol, :fi, :asu, :ss, :sp, :pr, :co, :re, :lida) RETURNING idProtocolo"),
                    {{QStringLiteral("nn"), c.in(nnProtocolo)},
                     {QStringLiteral("dt"), quando},
                     {QStringLiteral("ti"), c.in(dsTitulo)},
                     {QStringLiteral("em"), c.in(dsEMail)},
                     {QStringLiteral("te"), c.in(dsTelefone)},
                     {QStringLiteral("so"), c.in(dsSolicitacao)},
                     {QStringLiteral("sol"), c.in(idSolicitante)},
                     {QStringLiteral("fi"), c.in(idFilial)},
                     {QStringLiteral("asu"), c.in(idAssunto)},
                     {QStringLiteral("ss"), c.in(idStatusSolicitacao)},
                     {QStringLiteral("sp"), c.in(idStatusProducao)},
                     {QStringLiteral("pr"), c.in(dtPrevisao)},
                     {QStringLiteral("co"), c.in(dtConclusao)},
                     {QStringLiteral("re"), c.in(nmResponsavel)},
                     {QStringLiteral("lida"), flag(c.in(flRejeicaoLida))}});
                const qint64 id = r.cell(0, 0).toLongLong();
                // The ticket number follows the key unless the caller gave one.
                c.exec(QStringLiteral("UPDATE dbCorporativo.ProProtocolo SET nnProtocolo = idProtocolo "
                                      "WHERE idProtocolo = :id AND nnProtocolo IS NULL"),
                       {{QStringLiteral("id"), id}});
                c.out(idProtocolo, id);
                c.setRetorno(id);
                return;
            }
            if (!protocoloExiste(c, c.in(idProtocolo))) {
                c.setRetorno(-1);
                return;
            }
            // The branch stays as it was when the caller does not send one.
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE dbCorporativo.ProProtocolo SET dtProtocolo = :dt, dsTitulo = :ti, dsEmail = :em, "
                "dsTelefone = :te, dsSolicitacao = :so, idSolicitante = :sol, idFilial = COALESCE(:fi, idFilial), "
                "idAssunto = :asu, idStatusSolicitacao = :ss, idStatusProducao = :sp, flRejeicaoLida = :lida "
                "WHERE idProtocolo = :id AND idStatusSolicitacao = 1"),
                {{QStringLiteral("dt"), quando},
                 {QStringLiteral("ti"), c.in(dsTitulo)},
                 {QStringLiteral("em"), c.in(dsEMail)},
                 {QStringLiteral("te"), c.in(dsTelefone)},
                 {QStringLiteral("so"), c.in(dsSolicitacao)},
                 {QStringLiteral("sol"), c.in(idSolicitante)},
                 {QStringLiteral("fi"), c.in(idFilial)},
                 {QStringLiteral("asu"), c.in(idAssunto)},
                 {QStringLiteral("ss"), c.in(idStatusSolicitacao)},
                 {QStringLiteral("sp"), c.in(idStatusProducao)},
                 {QStringLiteral("lida"), flag(c.in(flRejeicaoLida))},
                 {QStringLiteral("id"), c.in(idProtocolo)}}).rowsAffected;
            c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(0));
        });

    // Deletes a ticket with its history; -1 when there is no such ticket.
    db::ProcRegistry::add(QStringLiteral("SPDproProtocolo"), {idProtocolo},
        [](ProcContext& c) {
            c.exec(QStringLiteral("DELETE FROM dbCorporativo.ProHistorico WHERE idProtocolo = :id"),
                   {{QStringLiteral("id"), c.in(idProtocolo)}});
            const qint64 n = c.exec(QStringLiteral("DELETE FROM dbCorporativo.ProProtocolo WHERE idProtocolo = :id"),
                                    {{QStringLiteral("id"), c.in(idProtocolo)}}).rowsAffected;
            c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
        });

    // Sets both states of a ticket; -1 when there is no such ticket.
    db::ProcRegistry::add(QStringLiteral("SPUproProtocolo_AlteraStatus"), {idProtocolo, idStatusSolicitacao, idStatusProducao},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE dbCorporativo.ProProtocolo SET idStatusSolicitacao = :ss, idStatusProducao = :sp "
                "WHERE idProtocolo = :id"),
                {{QStringLiteral("ss"), c.in(idStatusSolicitacao)},
                 {QStringLiteral("sp"), c.in(idStatusProducao)},
                 {QStringLiteral("id"), c.in(idProtocolo)}}).rowsAffected;
            c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
        });

    // The requester has read the IT department's rejection; -1 when there is no such ticket.
    db::ProcRegistry::add(QStringLiteral("SPUproProtocolo_RejeicaoLida"), {idProtocolo, flRejeicaoLida},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE dbCorporativo.ProProtocolo SET flRejeicaoLida = :lida WHERE idProtocolo = :id"),
                {{QStringLiteral("lida"), flag(c.in(flRejeicaoLida))}, {QStringLiteral("id"), c.in(idProtocolo)}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? c.in(idProtocolo) : QVariant(-1));
        });

    // History lines: with the equipment named in the line, and without (release tool).
    db::ProcRegistry::add(QStringLiteral("SPIproHistorico2"),
        {idHistorico, dtHistorico, dsHistorico, idUsuario, idProtocolo, idEquipamento},
        [](ProcContext& c) { insereHistorico(c, c.in(idEquipamento)); });
    db::ProcRegistry::add(QStringLiteral("SPIproHistorico"), {idHistorico, dtHistorico, dsHistorico, idUsuario, idProtocolo},
        [](ProcContext& c) { insereHistorico(c, QVariant()); });
}

} // namespace database
