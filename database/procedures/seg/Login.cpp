#include "database/Procedures.h"

namespace database {

void registerSegLogin() {
    using db::ProcContext;
    // New password digest and expiry of a user (an empty expiry stays empty).
    db::ProcRegistry::add(QStringLiteral("SPUsegUsuario2"),
        {QStringLiteral("@idPessoa"), QStringLiteral("@dtVencimentoSenha"), QStringLiteral("@dsSenha")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE segUsuario SET dsSenha = :s, dtVencimentoSenha = :v "
                                                   "WHERE idPessoa = :id"),
                                    {{QStringLiteral("s"), c.in(QStringLiteral("@dsSenha"))},
                                     {QStringLiteral("v"), c.in(QStringLiteral("@dtVencimentoSenha"))},
                                     {QStringLiteral("id"), c.in(QStringLiteral("@idPessoa"))}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? c.in(QStringLiteral("@idPessoa")) : QVariant(-1));
        });

    // Pictures of the login form and of the main window for a period.
    db::ProcRegistry::add(QStringLiteral("SPIsegImagemSistemas"),
        {QStringLiteral("@idImagem"), QStringLiteral("@imgLogin"), QStringLiteral("@imgPrincipal"),
         QStringLiteral("@dtInicio"), QStringLiteral("@dtFim"), QStringLiteral("@cdCor")},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO segImagemSistema (imgLogin, imgPrincipal, dtInicio, dtFinal, cdCorLabels) "
                "VALUES (:l, :p, :i, :f, :c) RETURNING idImagem"),
                {{QStringLiteral("l"), c.in(QStringLiteral("@imgLogin"))},
                 {QStringLiteral("p"), c.in(QStringLiteral("@imgPrincipal"))},
                 {QStringLiteral("i"), c.in(QStringLiteral("@dtInicio"))},
                 {QStringLiteral("f"), c.in(QStringLiteral("@dtFim"))},
                 {QStringLiteral("c"), c.inText(QStringLiteral("@cdCor")).left(50)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(QStringLiteral("@idImagem"), id);
            c.setRetorno(id);
        });
}

} // namespace database
