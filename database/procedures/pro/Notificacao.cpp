/*
 * Creates user notifications and switches them between read and unread. A notification starts
 * unread with the database time, and its key, handed back by the insert, is what the read
 * procedure later expects. Both procedures take their input from the call context and report
 * through @Retorno, and registerProNotificacao makes them callable by name.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString flLida = u"@flLida"_s;
const QString idNotificacao = u"@idNotificacao"_s;
const QString idTipoNotificacao = u"@idTipoNotificacao"_s;
const QString idUsuarioNotifica = u"@idUsuarioNotifica"_s;
const QString idChaveTabela = u"@idChaveTabela"_s;

const QString sqlMarcaLida = u"UPDATE proNotificacao SET flLida = 1, dtLida = ivelo_now() "
                             "WHERE idNotificacao = :id"_s;
// The read time is cleared along with the flag, so an unread row does not keep the time of an
// earlier reading.
const QString sqlMarcaNaoLida = u"UPDATE proNotificacao SET flLida = 0, dtLida = NULL "
                                "WHERE idNotificacao = :id"_s;

// Marks a notification read (or unread again); 1 when the row was changed.
void SPUproNotificacao_lida(ProcContext& c) {
    // A null @flLida converts to false and so marks the notification unread.
    const bool lida = c.in(flLida).toBool();
    const QString sql = lida ? sqlMarcaLida : sqlMarcaNaoLida;
    const qint64 n = c.exec(sql, {{u"id"_s, c.in(idNotificacao)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

const QString sqlExisteTipoNotificacao =
        u"SELECT 1 FROM proTipoNotificacao WHERE idTipoNotificacao = :t"_s;
const QString sqlInsereNotificacao =
        u"INSERT INTO proNotificacao (idTipoNotificacao, idUsuarioNotifica, idChaveTabela, "
        "flLida, dtNotificacao) VALUES (:t, :u, :k, 0, ivelo_now()) "
        "RETURNING idNotificacao"_s;

// A new unread notification for a user about a row of the type's table;
// @Retorno is its key, -1 when the type does not exist.
void SPIproNotificacao(ProcContext& c) {
    const QVariant tipo = c.in(idTipoNotificacao);
    // A null type matches no row and is refused like an unknown one. A null user or row key also
    // gives -1, but neither is looked up, so only the type is known to exist.
    if (c.scalar(sqlExisteTipoNotificacao, {{u"t"_s, tipo}}).isNull() ||
        c.in(idUsuarioNotifica).isNull() || c.in(idChaveTabela).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereNotificacao, {{u"t"_s, tipo},
                                                    {u"u"_s, c.in(idUsuarioNotifica)},
                                                    {u"k"_s, c.in(idChaveTabela)}})
                              .cell(0, 0)
                              .toLongLong();
    // The key is set only on this path; after a refusal @idNotificacao is not written.
    c.out(idNotificacao, id);
    c.setRetorno(id);
}

} // namespace

void registerProNotificacao() {
    db::ProcRegistry::add(u"SPUproNotificacao_lida"_s, {idNotificacao, flLida},
                          SPUproNotificacao_lida);
    db::ProcRegistry::add(u"SPIproNotificacao"_s,
                          {idNotificacao, idUsuarioNotifica, idTipoNotificacao, idChaveTabela},
                          SPIproNotificacao);
}

} // namespace database
