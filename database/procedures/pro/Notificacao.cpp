#include "database/Procedures.h"

namespace database {

void registerProNotificacao() {
    using db::ProcContext;
    // Marks a notification read (or unread again); 1 when the row was changed.
    db::ProcRegistry::add(QStringLiteral("SPUproNotificacao_lida"),
        {QStringLiteral("@idNotificacao"), QStringLiteral("@flLida")},
        [](ProcContext& c) {
            const bool lida = c.in(QStringLiteral("@flLida")).toBool();
            const QString sql = lida ? QStringLiteral("UPDATE proNotificacao SET flLida = 1, dtLida = ivelo_now() WHERE idNotificacao = :id")
                                     : QStringLiteral("UPDATE proNotificacao SET flLida = 0, dtLida = NULL WHERE idNotificacao = :id");
            const qint64 n = c.exec(sql, {{QStringLiteral("id"), c.in(QStringLiteral("@idNotificacao"))}}).rowsAffected;
            c.setRetorno(n == 1 ? 1 : 0);
        });

    // A new unread notification for a user about a row of the type's table;
    // @Retorno is its key, -1 when the type does not exist.
    db::ProcRegistry::add(QStringLiteral("SPIproNotificacao"),
        {QStringLiteral("@idNotificacao"), QStringLiteral("@idUsuarioNotifica"), QStringLiteral("@idTipoNotificacao"),
         QStringLiteral("@idChaveTabela")},
        [](ProcContext& c) {
            const QVariant tipo = c.in(QStringLiteral("@idTipoNotificacao"));
            if (c.scalar(QStringLiteral("SELECT 1 FROM proTipoNotificacao WHERE idTipoNotificacao = :t"), {{QStringLiteral("t"), tipo}})
                    .isNull() ||
                c.in(QStringLiteral("@idUsuarioNotifica")).isNull() || c.in(QStringLiteral("@idChaveTabela")).isNull()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO proNotificacao (idTipoNotificacao, idUsuarioNotifica, idChaveTabela, "
                                                    "flLida, dtNotificacao) VALUES (:t, :u, :k, 0, ivelo_now()) "
                                                    "RETURNING idNotificacao"),
                                     {{QStringLiteral("t"), tipo},
                                      {QStringLiteral("u"), c.in(QStringLiteral("@idUsuarioNotifica"))},
                                      {QStringLiteral("k"), c.in(QStringLiteral("@idChaveTabela"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idNotificacao"), id);
            c.setRetorno(id);
        });
}

} // namespace database
