#include "database/Procedures.h"

namespace database {

namespace {
const QString idSolicitacao = QStringLiteral("@idSolicitacao");
const QString idVenda = QStringLiteral("@idVenda");
const QString idUsuarioSolicita = QStringLiteral("@idUsuarioSolicita");
const QString dsSolicitacao = QStringLiteral("@dsSolicitacao");
const QString idUsuarioAtende = QStringLiteral("@idUsuarioAtende");
const QString dsAtendimento = QStringLiteral("@dsAtendimento");
const QString idStatus = QStringLiteral("@idStatus");

constexpr int StatusAberto = 1;
constexpr int StatusAtendido = 2;
constexpr int StatusRejeitado = 3;
} // namespace

void registerTbgVendaSolicitacao() {
    using db::ProcContext;
    // Files an open correction request of a sale, dated by the server;
    // @idSolicitacao and @Retorno return its key.
    db::ProcRegistry::add(QStringLiteral("SPItbgVendaSolicitacao"), {idSolicitacao, idVenda, idUsuarioSolicita, dsSolicitacao},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO tbgVendaSolicitacao (idVenda, idUsuarioSolicita, dtSolicitacao, dsSolicitacao, idStatus) "
                "VALUES (:v, :u, ivelo_now(), :d, :s) RETURNING idSolicitacao"),
                {{QStringLiteral("v"), c.in(idVenda)},
                 {QStringLiteral("u"), c.in(idUsuarioSolicita)},
                 {QStringLiteral("d"), c.in(dsSolicitacao)},
                 {QStringLiteral("s"), StatusAberto}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idSolicitacao, id);
            c.setRetorno(id);
        });

    // Attends (status 2) or rejects (3) a request: who, when (the server's
    // clock) and the text. Only an open request changes, so two attendants
    // cannot both settle it; @Retorno is its key, or -1 when it was not open.
    // Status 1 opens the request again: attendant, date and text cleared.
    db::ProcRegistry::add(QStringLiteral("SPUtbgVendaSolicitacao"), {idSolicitacao, idUsuarioAtende, dsAtendimento, idStatus},
        [](ProcContext& c) {
            const qint64 status = c.inInt(idStatus);
            qint64 n = 0;
            if (status == StatusAberto) {
                n = c.exec(QStringLiteral("UPDATE tbgVendaSolicitacao SET idUsuarioAtende = NULL, dtAtendimento = NULL, "
                                          "dsAtendimento = NULL, idStatus = :aberto WHERE idSolicitacao = :id"),
                           {{QStringLiteral("id"), c.in(idSolicitacao)}, {QStringLiteral("aberto"), StatusAberto}})
                        .rowsAffected;
            } else if (status == StatusAtendido || status == StatusRejeitado) {
                n = c.exec(QStringLiteral(
                    "UPDATE tbgVendaSolicitacao SET idUsuarioAtende = :u, dtAtendimento = ivelo_now(), dsAtendimento = :d, "
                    "idStatus = :s WHERE idSolicitacao = :id AND idStatus = :aberto"),
                    {{QStringLiteral("u"), c.in(idUsuarioAtende)},
                     {QStringLiteral("d"), c.in(dsAtendimento)},
                     {QStringLiteral("s"), status},
                     {QStringLiteral("id"), c.in(idSolicitacao)},
                     {QStringLiteral("aberto"), StatusAberto}}).rowsAffected;
            }
            c.setRetorno(n == 1 ? c.in(idSolicitacao) : QVariant(-1));
        });
}

} // namespace database
