#include "database/Procedures.h"
#include "platform/db/DbError.h"

namespace database {

namespace {
const QString idsProduto = QStringLiteral("@idsProduto");
} // namespace

void registerTbgProdutoLote() {
    using db::ProcContext;

    // Sets the given columns of many products at once (@idsProduto: "1, 2");
    // a parameter left null leaves its column as it is. One transaction, so
    // either every column of every product changes or none.
    const QStringList colunas{QStringLiteral("idMarca"), QStringLiteral("idMaterial"), QStringLiteral("idModelo"),
                              QStringLiteral("idFabricante"), QStringLiteral("NCM"), QStringLiteral("idStatus")};
    QStringList parametros{idsProduto};
    for (const QString& c : colunas) parametros << QLatin1Char('@') + c;
    db::ProcRegistry::add(QStringLiteral("SPUtbgProdutoLote"), parametros, [colunas](ProcContext& c) {
        QList<qint64> ids;
        for (const QString& p : c.inText(idsProduto).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = p.trimmed().toLongLong(&ok);
            if (!ok) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Lista de produtos inválida."));
            ids << id;
        }
        if (ids.isEmpty()) {
            c.setRetorno(0);
            return;
        }
        db::Params valores;
        QStringList atribuicoes;
        for (const QString& col : colunas) {
            const QVariant v = c.in(QLatin1Char('@') + col);
            if (v.isNull()) continue;
            // Column names are this procedure's own; values are bound.
            atribuicoes << col + QStringLiteral(" = :") + col;
            valores.ParamByName(col).Value = v;
        }
        if (atribuicoes.isEmpty()) {
            c.setRetorno(0);
            return;
        }
        c.setRetorno(c.conn
                         .execute(QStringLiteral("UPDATE tbgProduto SET ") + atribuicoes.join(QStringLiteral(", ")) +
                                      QStringLiteral(" WHERE idProduto IN ") + db::Dialect::inList(ids),
                                  valores)
                         .rowsAffected);
    });
}

} // namespace database
