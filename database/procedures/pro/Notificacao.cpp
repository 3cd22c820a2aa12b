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
}

} // namespace database
