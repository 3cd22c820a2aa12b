#include "database/Procedures.h"

namespace database {

void registerSegHistoricoAcesso() {
    using db::ProcContext;
    // Opens the access-history row of a login.
    db::ProcRegistry::add(QStringLiteral("SPIsegHistoricoAcesso"),
        {QStringLiteral("@idHistoricoAcesso"), QStringLiteral("@idUsuario"), QStringLiteral("@idLoja"),
         QStringLiteral("@dtInicioAcesso"), QStringLiteral("@dtFimAcesso")},
        [](ProcContext& c) {
            const QVariant inicio = c.isNull(QStringLiteral("@dtInicioAcesso")) ? c.scalar(QStringLiteral("SELECT ivelo_now()"))
                                                                                 : c.in(QStringLiteral("@dtInicioAcesso"));
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO segHistoricoAcesso (idUsuario, idLoja, dtInicioAcesso, dtFimAcesso) "
                "VALUES (:u, :l, :i, :f) RETURNING idHistoricoAcesso"),
                {{QStringLiteral("u"), c.in(QStringLiteral("@idUsuario"))},
                 {QStringLiteral("l"), c.in(QStringLiteral("@idLoja"))},
                 {QStringLiteral("i"), inicio},
                 {QStringLiteral("f"), c.in(QStringLiteral("@dtFimAcesso"))}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(QStringLiteral("@idHistoricoAcesso"), id);
            c.setRetorno(id);
        });

    // Closes the row of the current login with the server time.
    db::ProcRegistry::add(QStringLiteral("SPUsegHistoricoAcesso"), {QStringLiteral("@idHistoricoAcesso")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE segHistoricoAcesso SET dtFimAcesso = ivelo_now() "
                                                   "WHERE idHistoricoAcesso = :id"),
                                    {{QStringLiteral("id"), c.in(QStringLiteral("@idHistoricoAcesso"))}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? c.in(QStringLiteral("@idHistoricoAcesso")) : QVariant(-1));
        });
}

} // namespace database
