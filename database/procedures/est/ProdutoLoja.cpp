#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString idProduto = QStringLiteral("@idProduto");
const QString idLoja = QStringLiteral("@idLoja");
const QString qtAtual = QStringLiteral("@qtAtual");
const QString qtIdeal = QStringLiteral("@qtIdeal");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString descricao = QStringLiteral("@Descricao");
const QString qtAtualAnterior = QStringLiteral("@qtAtualAnterior");

QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }
QVariant texto(const QVariant& v) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(250));
}

// The description of the adjustment movement of a change made by hand.
QString descricaoAcerto(db::ProcContext& c) {
    const QString motivo = c.inText(descricao).trimmed();
    return motivo.isEmpty() ? QStringLiteral("CORREÇÃO DE ESTOQUE") : QStringLiteral("CORREÇÃO DE ESTOQUE - ") + motivo;
}

struct Linha {
    QVariant idProdutoLoja, idProduto, idLoja, qtAtual, qtIdeal;
};

// The stock row, locked for the rest of the procedure; empty key when missing.
Linha leLinha(db::ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT idProdutoLoja, idProduto, idLoja, qtAtual, qtIdeal "
                                                  "FROM estProdutoLoja WHERE idProdutoLoja = :id") +
                                       c.dialect().forUpdate(),
                                   {{QStringLiteral("id"), id}});
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0), r.cell(0, 1), r.cell(0, 2), r.cell(0, 3), r.cell(0, 4)};
}

// A shop never holds fewer than no units: a figure below zero is refused,
// naming the product.
void recusaNegativo(db::ProcContext& c, qint64 quantidade, const QVariant& produto, const QVariant& loja) {
    if (quantidade < 0)
        throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("O estoque do produto %1 não pode ficar negativo (%2).")
                                                         .arg(estoque::descreveEstoque(c, produto, loja), QString::number(quantidade)));
}

// The record of a change made by hand: who, when, from what to what and why.
void registraHistorico(db::ProcContext& c, const QString& operacao, const Linha& antes, const Linha& depois) {
    const Linha& chaves = antes.idProdutoLoja.isNull() ? depois : antes;
    c.exec(QStringLiteral("INSERT INTO estProdutoLojaHistorico (idProdutoLoja, idProduto, idLoja, tpOperacao, "
                          "qtAtualAnterior, qtAtual, qtIdealAnterior, qtIdeal, idUsuario, dtRegistro, dsJustificativa) "
                          "VALUES (:pl, :p, :l, :op, :qa0, :qa1, :qi0, :qi1, :u, ") +
               c.dialect().now() + QStringLiteral(", :ds)"),
           {{QStringLiteral("pl"), chaves.idProdutoLoja},
            {QStringLiteral("p"), chaves.idProduto},
            {QStringLiteral("l"), chaves.idLoja},
            {QStringLiteral("op"), operacao},
            {QStringLiteral("qa0"), antes.qtAtual},
            {QStringLiteral("qa1"), depois.qtAtual},
            {QStringLiteral("qi0"), antes.qtIdeal},
            {QStringLiteral("qi1"), depois.qtIdeal},
            {QStringLiteral("u"), chave(c.in(idUsuario))},
            {QStringLiteral("ds"), texto(c.in(descricao))}});
}

} // namespace

void registerEstProdutoLoja() {
    using db::ProcContext;

    // Creates the stock row of a product in a shop. A product has one row per
    // shop: when the row exists already the insert is refused (@Retorno -1)
    // and @idProdutoLoja gives the existing row, so callers that only need
    // the row get it either way. With @idUsuario and @Descricao the creation
    // is recorded with its reason.
    db::ProcRegistry::add(QStringLiteral("SPIestProdutoLoja"),
        {idProdutoLoja, idProduto, qtAtual, qtIdeal, idLoja, idUsuario, descricao},
        [](ProcContext& c) {
            const QVariant produto = chave(c.in(idProduto));
            const QVariant loja = chave(c.in(idLoja));
            const bool existem =
                !produto.isNull() && !loja.isNull() &&
                c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM tbgProduto WHERE idProduto = :p) * "
                                        "(SELECT COUNT(*) FROM tbgLoja WHERE idLoja = :l)"),
                         {{QStringLiteral("p"), produto}, {QStringLiteral("l"), loja}})
                        .toLongLong() > 0;
            if (!existem) {
                c.out(idProdutoLoja, QVariant());
                c.setRetorno(-1);
                return;
            }
            Linha nova{{}, produto, loja, c.inInt(qtAtual), c.inInt(qtIdeal)};
            // Units on hand come in as a correction by hand or in a batch; an
            // empty row (a lens picked for a sale) needs no right.
            if (nova.qtAtual.toLongLong() != 0)
                estoque::exigeOperacao(c, chave(c.in(idUsuario)), {estoque::OperacaoAlterarEstoque, estoque::OperacaoAlterarEstoqueLote},
                                       QStringLiteral("alterar o estoque"), produto, loja);
            recusaNegativo(c, nova.qtAtual.toLongLong(), produto, loja);
            // Created empty; the units it starts with come in through a
            // movement line, so the fiscal inventory sees them.
            const db::ResultSet r = c.exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                                                          "VALUES (:p, :l, 0, :qi) ON CONFLICT (idProduto, idLoja) "
                                                          "DO NOTHING RETURNING idProdutoLoja"),
                                           {{QStringLiteral("p"), produto},
                                            {QStringLiteral("l"), loja},
                                            {QStringLiteral("qi"), nova.qtIdeal}});
            if (r.rowCount() == 0) {
                c.out(idProdutoLoja, c.scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja "
                                                             "WHERE idProduto = :p AND idLoja = :l"),
                                              {{QStringLiteral("p"), produto}, {QStringLiteral("l"), loja}}));
                c.setRetorno(-1);
                return;
            }
            nova.idProdutoLoja = r.cell(0, 0);
            estoque::ajustaEstoque(c, loja, chave(c.in(idUsuario)), descricaoAcerto(c), {{produto, nova.qtAtual.toLongLong()}});
            registraHistorico(c, QStringLiteral("I"), Linha{}, nova);
            c.out(idProdutoLoja, nova.idProdutoLoja);
            c.setRetorno(nova.idProdutoLoja);
        });

    // Changes the quantity a shop should hold.
    db::ProcRegistry::add(QStringLiteral("SPUestProdutoLoja2"), {idProdutoLoja, qtIdeal}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtIdeal = :qi WHERE idProdutoLoja = :id"),
                                {{QStringLiteral("qi"), c.inInt(qtIdeal)}, {QStringLiteral("id"), c.in(idProdutoLoja)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idProdutoLoja) : QVariant(-1));
    });

    // Corrects the units on hand and the ideal quantity by hand, for a user
    // holding the stock correction's operation, recording the user, the
    // values before and after and the justification. The units never go
    // below zero. The caller sends in @qtAtualAnterior the units it showed
    // the user: when a sale or any other movement has changed them since, the
    // correction would undo that movement, so it is refused and the user
    // reloads the row.
    db::ProcRegistry::add(QStringLiteral("SPUestProdutoLoja_MANUAL2"),
        {idProdutoLoja, qtAtual, qtIdeal, idUsuario, descricao, qtAtualAnterior},
        [](ProcContext& c) {
            const Linha antes = leLinha(c, c.in(idProdutoLoja));
            if (antes.idProdutoLoja.isNull()) {
                c.setRetorno(-1);
                return;
            }
            estoque::exigeOperacao(c, chave(c.in(idUsuario)), {estoque::OperacaoAlterarEstoque}, QStringLiteral("alterar o estoque"),
                                   antes.idProduto, antes.idLoja);
            recusaNegativo(c, c.inInt(qtAtual), antes.idProduto, antes.idLoja);
            const QVariant exibido = c.in(qtAtualAnterior);
            if (exibido.isNull())
                throw db::DbError(db::ErrorKind::Other,
                                  QStringLiteral("SPUestProdutoLoja_MANUAL2: @qtAtualAnterior is required"));
            if (exibido.toLongLong() != antes.qtAtual.toLongLong())
                throw db::DbError(db::ErrorKind::Constraint,
                                  QStringLiteral("O estoque deste produto foi alterado por outra operação desde que foi "
                                                 "exibido (exibido: %1, atual: %2). Cancele e clique em Alterar novamente "
                                                 "para recarregar a quantidade atual.")
                                      .arg(exibido.toLongLong())
                                      .arg(antes.qtAtual.toLongLong()));
            Linha depois = antes;
            depois.qtAtual = c.inInt(qtAtual);
            depois.qtIdeal = c.inInt(qtIdeal);
            c.exec(QStringLiteral("UPDATE estProdutoLoja SET qtIdeal = :qi WHERE idProdutoLoja = :id"),
                   {{QStringLiteral("qi"), depois.qtIdeal}, {QStringLiteral("id"), antes.idProdutoLoja}});
            // The units through an adjustment movement, as every stock change.
            estoque::ajustaEstoque(c, antes.idLoja, chave(c.in(idUsuario)), descricaoAcerto(c),
                                   {{antes.idProduto, depois.qtAtual.toLongLong()}});
            registraHistorico(c, QStringLiteral("U"), antes, depois);
            c.setRetorno(antes.idProdutoLoja);
        });

    // Deletes a stock row, for a user holding the stock correction's
    // operation, recording who did it and why. A row that movements or
    // documents refer to is history (past inventories are summed from its
    // lines): it is refused, naming the product, and the units are set to zero
    // by a correction instead, which writes the adjustment.
    db::ProcRegistry::add(QStringLiteral("SPDestProdutoLoja"), {idProdutoLoja, idUsuario, descricao}, [](ProcContext& c) {
        const Linha antes = leLinha(c, c.in(idProdutoLoja));
        if (antes.idProdutoLoja.isNull()) {
            c.setRetorno(-1);
            return;
        }
        estoque::exigeOperacao(c, chave(c.in(idUsuario)), {estoque::OperacaoAlterarEstoque}, QStringLiteral("excluir o estoque"),
                               antes.idProduto, antes.idLoja);
        static const struct {
            const char* tabela;
            const char* oQue;
        } referencias[] = {{"estMovimentoProduto", "movimentos de estoque"},
                           {"tbgVendaProduto", "vendas"},
                           {"estBalancoProduto", "balanços"},
                           {"fisInventarioProduto", "inventários"},
                           {"fisProdutoNFe", "notas fiscais"}};
        QStringList usos;
        for (const auto& r : referencias)
            // The table names are this procedure's own constants.
            if (!c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE idProdutoLoja = :id").arg(QLatin1String(r.tabela)) + db::Dialect::limit(1),
                          {{QStringLiteral("id"), antes.idProdutoLoja}})
                     .isNull())
                usos << QLatin1String(r.oQue);
        if (!usos.isEmpty())
            throw db::DbError(db::ErrorKind::Constraint,
                              QStringLiteral("O estoque do produto %1 tem %2 e não pode ser excluído: para zerá-lo, altere a "
                                             "quantidade para 0 com a justificativa.")
                                  .arg(estoque::descreveEstoque(c, antes.idProduto, antes.idLoja), usos.join(QStringLiteral(", "))));
        c.exec(QStringLiteral("DELETE FROM estProdutoLoja WHERE idProdutoLoja = :id"), {{QStringLiteral("id"), antes.idProdutoLoja}});
        registraHistorico(c, QStringLiteral("D"), antes, Linha{});
        c.setRetorno(antes.idProdutoLoja);
    });
}

} // namespace database
