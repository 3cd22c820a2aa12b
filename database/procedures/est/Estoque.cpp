#include "Estoque.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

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

qint64 quantidadeInteira(const db::ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    const Currency q = Currency::fromVariant(v);
    if (v.isNull() || q.raw() % Currency::Scale != 0)
        throw db::DbError(db::ErrorKind::Constraint,
                          QStringLiteral("Quantidade fracionada não é aceita no estoque: %1").arg(v.toString()));
    return q.raw() / Currency::Scale;
}

QVariant entradaPelaNota(db::ProcContext& c, const QVariant& idNota, const QVariant& idProduto, const QVariant& idLoja,
                         qint64 quantidade) {
    const db::ResultSet linhas = c.exec(
        QStringLiteral("SELECT MP.idMovimentoProduto, MP.qtProduto, MP.idProdutoLoja FROM estMovimentoProduto MP "
                       "JOIN estMovimento M ON M.idMovimento = MP.idMovimento "
                       "WHERE M.idNota = :n AND MP.idProduto = :p ORDER BY MP.idMovimentoProduto") +
            c.dialect().forUpdate(),
        {{QStringLiteral("n"), idNota}, {P, idProduto}});
    if (linhas.rowCount() == 0)
        throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("O produto %1 não está no movimento da nota %2.")
                                                         .arg(idProduto.toString(), idNota.toString()));
    int escolhida = -1;
    for (int i = 0; i < linhas.rowCount() && escolhida < 0; ++i)
        if (linhas.cell(i, 2).isNull() && linhas.cell(i, 1).toLongLong() == quantidade) escolhida = i;
    for (int i = 0; i < linhas.rowCount() && escolhida < 0; ++i)
        if (linhas.cell(i, 2).isNull()) escolhida = i;
    if (escolhida < 0) return linhas.cell(0, 2);
    const QVariant linhaEstoque = somaEstoque(c, idProduto, idLoja, quantidade);
    c.exec(QStringLiteral("UPDATE estMovimentoProduto SET idProdutoLoja = :pl, qtEstoque = :q WHERE idMovimentoProduto = :id"),
           {{QStringLiteral("pl"), linhaEstoque}, {Q, quantidade}, {QStringLiteral("id"), linhas.cell(escolhida, 0)}});
    return linhaEstoque;
}

qint64 quantidadeTravada(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja) {
    garanteLinha(c, idProduto, idLoja);
    return c.exec(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l") + c.dialect().forUpdate(),
                  {{P, idProduto}, {L, idLoja}})
        .cell(0, 0)
        .toLongLong();
}

void travaEmOrdem(db::ProcContext& c, QList<qint64> ids) {
    if (ids.isEmpty()) return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Rows are locked as the sorted scan returns them.
    c.exec(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE idProdutoLoja IN ") + db::Dialect::inList(ids) +
           QStringLiteral(" ORDER BY idProdutoLoja") + c.dialect().forUpdate());
}

void travaEmOrdem(db::ProcContext& c, const QList<std::pair<QVariant, QVariant>>& produtosLojas) {
    std::set<std::pair<qint64, qint64>> pares;
    for (const auto& [produto, loja] : produtosLojas)
        if (!produto.isNull() && !loja.isNull()) pares.insert({produto.toLongLong(), loja.toLongLong()});
    if (pares.empty()) return;
    // Missing rows are created first, in (product, shop) order.
    QList<qint64> ids;
    for (const auto& [produto, loja] : pares) {
        garanteLinha(c, produto, loja);
        ids << c.scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"),
                        {{P, produto}, {L, loja}})
                   .toLongLong();
    }
    travaEmOrdem(c, ids);
}

void travaEmOrdem(db::Connection& conn, const QList<std::pair<QVariant, QVariant>>& produtosLojas) {
    db::Params semParametros;
    db::ProcContext c(conn, semParametros, QStringLiteral("travaEmOrdem"));
    travaEmOrdem(c, produtosLojas);
}

void travaEmOrdemPorCodigo(db::Connection& conn, const QVariant& idLoja, const QStringList& codigos) {
    db::Params semParametros;
    db::ProcContext c(conn, semParametros, QStringLiteral("travaEmOrdemPorCodigo"));
    QList<std::pair<QVariant, QVariant>> pares;
    for (const QString& codigo : QSet<QString>(codigos.cbegin(), codigos.cend())) {
        const QVariant produto =
            c.scalar(QStringLiteral("SELECT idProduto FROM tbgProduto WHERE cdProduto = :cd"), {{QStringLiteral("cd"), codigo.trimmed()}});
        if (!produto.isNull()) pares.append({produto, idLoja});
    }
    travaEmOrdem(c, pares);
}

QVariant ajustaEstoque(db::ProcContext& c, const QVariant& idLoja, const QVariant& idUsuario, const QString& descricao,
                       const QList<std::pair<QVariant, qint64>>& novasQuantidades, const QVariant& idMovimento) {
    QList<std::pair<QVariant, qint64>> linhas;
    {
        std::map<qint64, qint64> porProduto;
        QList<std::pair<QVariant, QVariant>> travar;
        for (const auto& [produto, quantidade] : novasQuantidades) {
            porProduto[produto.toLongLong()] = quantidade;
            travar.append({produto, idLoja});
        }
        travaEmOrdem(c, travar);
        for (const auto& [produto, quantidade] : porProduto)
            if (quantidadeTravada(c, produto, idLoja) != quantidade) linhas.append({produto, quantidade});
    }
    if (linhas.isEmpty()) return idMovimento;
    QVariant movimento = idMovimento;
    if (movimento.isNull()) {
        db::StoredProc mov(&c.conn, QStringLiteral("SPIestMovimento6"));
        mov.ParamByName(QStringLiteral("@dsMovimento")).Value = descricao.left(250);
        mov.ParamByName(QStringLiteral("@idTipoMovimento")).Value = TipoAcertoEstoque;
        mov.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        mov.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
        mov.ExecProc();
        movimento = mov.ParamByName(QStringLiteral("@idMovimento")).Value;
    }
    for (const auto& [produto, quantidade] : linhas) {
        db::StoredProc linha(&c.conn, QStringLiteral("SPIestMovimentoProduto"));
        linha.ParamByName(QStringLiteral("@idMovimento")).Value = movimento;
        linha.ParamByName(QStringLiteral("@idProduto")).Value = produto;
        linha.ParamByName(QStringLiteral("@qtProduto")).Value = quantidade;
        linha.ExecProc();
    }
    return movimento;
}

void desfazLinhas(db::ProcContext& c, const QList<qint64>& ids) {
    if (ids.isEmpty()) return;
    // Only what this delete removed is given back: a line another client
    // removed first (and whose effect it undid) comes back from nobody twice.
    const db::ResultSet removidas = c.exec(QStringLiteral("DELETE FROM estMovimentoProduto WHERE idMovimentoProduto IN ") +
                                           db::Dialect::inList(ids) +
                                           QStringLiteral(" RETURNING idProdutoLoja, qtEstoque"));
    std::map<qint64, qint64> efeitos;
    for (int i = 0; i < removidas.rowCount(); ++i) {
        const QVariant linha = removidas.cell(i, 0);
        if (!linha.isNull()) efeitos[linha.toLongLong()] += removidas.cell(i, 1).toLongLong();
    }
    // In key order, so two removals touching the same rows lock them alike.
    for (const auto& [idProdutoLoja, delta] : efeitos) {
        if (delta == 0) continue;
        c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = qtAtual - :q WHERE idProdutoLoja = :id"),
               {{Q, delta}, {QStringLiteral("id"), idProdutoLoja}});
    }
}

} // namespace database::estoque
