#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
const QString idSolicitacao = u"@idSolicitacao"_s;
const QString idVenda = u"@idVenda"_s;
const QString idUsuarioSolicita = u"@idUsuarioSolicita"_s;
const QString dsSolicitacao = u"@dsSolicitacao"_s;
const QString idUsuarioAtende = u"@idUsuarioAtende"_s;
const QString dsAtendimento = u"@dsAtendimento"_s;
const QString idStatus = u"@idStatus"_s;

constexpr int StatusAberto = 1;
constexpr int StatusAtendido = 2;
constexpr int StatusRejeitado = 3;

const QString sqlInsereSolicitacao =
        u"INSERT INTO tbgVendaSolicitacao (idVenda, idUsuarioSolicita, dtSolicitacao, "
        "dsSolicitacao, idStatus) VALUES (:v, :u, ivelo_now(), :d, :s) "
        "RETURNING idSolicitacao"_s;

// Files an open correction request of a sale, dated by the server;
// @idSolicitacao and @Retorno return its key.
void SPItbgVendaSolicitacao(ProcContext& c) {
    const db::ResultSet r = c.exec(sqlInsereSolicitacao, {{u"v"_s, c.in(idVenda)},
                                                          {u"u"_s, c.in(idUsuarioSolicita)},
                                                          {u"d"_s, c.in(dsSolicitacao)},
                                                          {u"s"_s, StatusAberto}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idSolicitacao, id);
    c.setRetorno(id);
}

const QString sqlReabreSolicitacao =
        u"UPDATE tbgVendaSolicitacao SET idUsuarioAtende = NULL, dtAtendimento = NULL, "
        "dsAtendimento = NULL, idStatus = :aberto WHERE idSolicitacao = :id"_s;
const QString sqlAtendeSolicitacao =
        u"UPDATE tbgVendaSolicitacao SET idUsuarioAtende = :u, dtAtendimento = ivelo_now(), "
        "dsAtendimento = :d, idStatus = :s WHERE idSolicitacao = :id AND idStatus = :aberto"_s;

// Attends (status 2) or rejects (3) a request: who, when (the server's
// clock) and the text. Only an open request changes, so two attendants
// cannot both settle it; @Retorno is its key, or -1 when it was not open.
// Status 1 opens the request again: attendant, date and text cleared.
void SPUtbgVendaSolicitacao(ProcContext& c) {
    const qint64 status = c.inInt(idStatus);
    qint64 n = 0;
    if (status == StatusAberto) {
        n = c.exec(sqlReabreSolicitacao,
                   {{u"id"_s, c.in(idSolicitacao)}, {u"aberto"_s, StatusAberto}})
                    .rowsAffected;
    } else if (status == StatusAtendido || status == StatusRejeitado) {
        n = c.exec(sqlAtendeSolicitacao, {{u"u"_s, c.in(idUsuarioAtende)},
                                          {u"d"_s, c.in(dsAtendimento)},
                                          {u"s"_s, status},
                                          {u"id"_s, c.in(idSolicitacao)},
                                          {u"aberto"_s, StatusAberto}})
                    .rowsAffected;
    }
    c.setRetorno(n == 1 ? c.in(idSolicitacao) : QVariant(-1));
}

} // namespace

void registerTbgVendaSolicitacao() {
    db::ProcRegistry::add(u"SPItbgVendaSolicitacao"_s,
                          {idSolicitacao, idVenda, idUsuarioSolicita, dsSolicitacao},
                          SPItbgVendaSolicitacao);
    db::ProcRegistry::add(u"SPUtbgVendaSolicitacao"_s,
                          {idSolicitacao, idUsuarioAtende, dsAtendimento, idStatus},
                          SPUtbgVendaSolicitacao);
}

} // namespace database
