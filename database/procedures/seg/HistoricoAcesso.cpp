/*
 * Records the start and end of a user's session at a store. The opening procedure inserts a row
 * and returns its key, which the caller has to keep, since the closing procedure finds the row by
 * that key alone. Both report through @Retorno.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString dtInicioAcesso = u"@dtInicioAcesso"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idLoja = u"@idLoja"_s;
const QString dtFimAcesso = u"@dtFimAcesso"_s;
const QString idHistoricoAcesso = u"@idHistoricoAcesso"_s;

const QString sqlAgora = u"SELECT ivelo_now()"_s;
const QString sqlInsereHistoricoAcesso =
        u"INSERT INTO segHistoricoAcesso (idUsuario, idLoja, dtInicioAcesso, dtFimAcesso) "
        "VALUES (:u, :l, :i, :f) RETURNING idHistoricoAcesso"_s;

// Opens the access-history row of a login.
void SPIsegHistoricoAcesso(ProcContext& c) {
    // The database time is used only when the caller gives no start. The end is passed on as it
    // comes, so it is null for a session still open.
    const QVariant inicio = c.isNull(dtInicioAcesso) ? c.scalar(sqlAgora) : c.in(dtInicioAcesso);
    const db::ResultSet r = c.exec(sqlInsereHistoricoAcesso, {{u"u"_s, c.in(idUsuario)},
                                                              {u"l"_s, c.in(idLoja)},
                                                              {u"i"_s, inicio},
                                                              {u"f"_s, c.in(dtFimAcesso)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idHistoricoAcesso, id);
    c.setRetorno(id);
}

// The stored end is not tested, so closing the same row again replaces it with the later time.
const QString sqlAlteraHistoricoAcesso = u"UPDATE segHistoricoAcesso SET dtFimAcesso = ivelo_now() "
                                         "WHERE idHistoricoAcesso = :id"_s;

// Closes the row of the current login with the server time.
void SPUsegHistoricoAcesso(ProcContext& c) {
    const qint64 n =
            c.exec(sqlAlteraHistoricoAcesso, {{u"id"_s, c.in(idHistoricoAcesso)}}).rowsAffected;
    // An unknown or null key matches no row and gives -1.
    c.setRetorno(n == 1 ? c.in(idHistoricoAcesso) : QVariant(-1));
}

} // namespace

void registerSegHistoricoAcesso() {
    db::ProcRegistry::add(u"SPIsegHistoricoAcesso"_s,
                          {idHistoricoAcesso, idUsuario, idLoja, dtInicioAcesso, dtFimAcesso},
                          SPIsegHistoricoAcesso);
    db::ProcRegistry::add(u"SPUsegHistoricoAcesso"_s, {idHistoricoAcesso}, SPUsegHistoricoAcesso);
}

} // namespace database
