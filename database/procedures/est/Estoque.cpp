#include "Estoque.h"
#include "platform/db/DbError.h"

namespace database::estoque {

namespace {
const QString P = QStringLiteral("p");
const QString L = QStringLiteral("l");
const QString Q = QStringLiteral("q");

// The shop's row of the product, created empty the first time; a client
// creating it at the same moment makes this a no-op.
void garanteLinha(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja) {
    c.exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) VALUES (:p, :l, 0, 0) "
                          "ON CONFLICT (idProduto, idLoja) DO NOTHING"),
           {{P, idProduto}, {L, idLoja}});
}
} // namespace

QVariant somaEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja, qint64 quantidade) {
    garanteLinha(c, idProduto, idLoja);
    return c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = qtAtual + :q "
                                 "WHERE idProduto = :p AND idLoja = :l RETURNING idProdutoLoja"),
                  {{Q, quantidade}, {P, idProduto}, {L, idLoja}})
        .cell(0, 0);
}

EfeitoLinha aplicaLinha(db::ProcContext& c, const QVariant& idMovimento, const QVariant& idProduto, qint64 qtProduto) {
    const db::ResultSet mov = c.exec(QStringLiteral("SELECT M.idLoja, T.tpEstoque FROM estMovimento M "
                                                    "JOIN estTipoMovimento T ON T.idTipoMovimento = M.idTipoMovimento "
                                                    "WHERE M.idMovimento = :m"),
                                     {{QStringLiteral("m"), idMovimento}});
    if (mov.rowCount() == 0)
        throw db::DbError(db::ErrorKind::Constraint,
                          QStringLiteral("Movimento %1 não encontrado.").arg(idMovimento.toString()));
    const QVariant idLoja = mov.cell(0, 0);
    const QString tipo = mov.cell(0, 1).toString().trimmed();
    EfeitoLinha efeito;
    if (idLoja.isNull() || tipo == QLatin1String("N")) return efeito;

    if (tipo == QLatin1String("A")) {
        garanteLinha(c, idProduto, idLoja);
        // A count: the stock becomes the counted quantity; the line keeps the difference.
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT idProdutoLoja, qtAtual FROM estProdutoLoja "
                                                          "WHERE idProduto = :p AND idLoja = :l") +
                                               c.dialect().forUpdate(),
                                           {{P, idProduto}, {L, idLoja}});
        efeito.idProdutoLoja = atual.cell(0, 0);
        efeito.qtEstoque = qtProduto - atual.cell(0, 1).toLongLong();
        c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = :q WHERE idProdutoLoja = :id"),
               {{Q, qtProduto}, {QStringLiteral("id"), efeito.idProdutoLoja}});
        return efeito;
    }
    efeito.qtEstoque = tipo == QLatin1String("S") ? -qtProduto : qtProduto;
    efeito.idProdutoLoja = somaEstoque(c, idProduto, idLoja, efeito.qtEstoque);
    return efeito;
}

void desfazLinhas(db::ProcContext& c, const QList<qint64>& ids) {
    if (ids.isEmpty()) return;
    const QString lista = db::Dialect::inList(ids);
    const db::ResultSet efeitos = c.exec(QStringLiteral("SELECT idProdutoLoja, SUM(qtEstoque) FROM estMovimentoProduto "
                                                        "WHERE idMovimentoProduto IN ") +
                                         lista +
                                         QStringLiteral(" AND idProdutoLoja IS NOT NULL GROUP BY idProdutoLoja "
                                                        "ORDER BY idProdutoLoja"));
    // In key order, so two removals touching the same rows lock them alike.
    for (int i = 0; i < efeitos.rowCount(); ++i) {
        const qint64 delta = efeitos.cell(i, 1).toLongLong();
        if (delta == 0) continue;
        c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = qtAtual - :q WHERE idProdutoLoja = :id"),
               {{Q, delta}, {QStringLiteral("id"), efeitos.cell(i, 0)}});
    }
    c.exec(QStringLiteral("DELETE FROM estMovimentoProduto WHERE idMovimentoProduto IN ") + lista);
}

} // namespace database::estoque
