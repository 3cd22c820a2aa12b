#include "database/Procedures.h"

namespace database {

void registerFinStatusFinanceiro() {
    using db::ProcContext;
    // Changes the financial status of a sale (@flVenda true) or a duplicata and
    // records who did it. @Retorno 1 on success, 0 when the key does not exist
    // or the status is unknown.
    db::ProcRegistry::add(QStringLiteral("SPUfinAlteraStatusFinanceiro"),
        {QStringLiteral("@idStatus"), QStringLiteral("@idVendaDuplicata"), QStringLiteral("@flVenda"),
         QStringLiteral("@nmLoginConectado")},
        [](ProcContext& c) {
            const bool venda = c.in(QStringLiteral("@flVenda")).toBool();
            const QVariant id = c.in(QStringLiteral("@idVendaDuplicata"));
            const QVariant status = c.in(QStringLiteral("@idStatus"));
            const QString table = venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
            const QString key = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
            if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM finStatusFinanceiro WHERE idStatusFinanceiro = :s"),
                         {{QStringLiteral("s"), status}}).toInt() != 1) {
                c.setRetorno(0);
                return;
            }
            const db::ResultSet cur = c.exec(QStringLiteral("SELECT idStatusFinanceiro FROM %1 WHERE %2 = :id%3")
                                                 .arg(table, key, c.dialect().forUpdate()),
                                             {{QStringLiteral("id"), id}});
            if (cur.rowCount() == 0) {
                c.setRetorno(0);
                return;
            }
            c.exec(QStringLiteral("UPDATE %1 SET idStatusFinanceiro = :s WHERE %2 = :id").arg(table, key),
                   {{QStringLiteral("s"), status}, {QStringLiteral("id"), id}});
            c.exec(QStringLiteral("INSERT INTO finHistoricoStatusFinanceiro (idVenda, idDuplicata, idStatusAnterior, "
                                  "idStatusNovo, nmLoginConectado, dtAlteracao) VALUES (:v, :d, :a, :s, :l, ivelo_now())"),
                   {{QStringLiteral("v"), venda ? id : QVariant()},
                    {QStringLiteral("d"), venda ? QVariant() : id},
                    {QStringLiteral("a"), cur.cell(0, 0)},
                    {QStringLiteral("s"), status},
                    {QStringLiteral("l"), c.inText(QStringLiteral("@nmLoginConectado")).left(20)}});
            c.setRetorno(1);
        });
}

} // namespace database
