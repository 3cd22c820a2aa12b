#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idProdutoLoja = u"@idProdutoLoja"_s;
const QString idProduto = u"@idProduto"_s;
const QString idLoja = u"@idLoja"_s;
const QString qtAtual = u"@qtAtual"_s;
const QString qtIdeal = u"@qtIdeal"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString descricao = u"@Descricao"_s;
const QString qtAtualAnterior = u"@qtAtualAnterior"_s;

QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}
QVariant texto(const QVariant& v) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(250));
}

// The description of the adjustment movement of a change made by hand.
QString descricaoAcerto(db::ProcContext& c) {
    const QString motivo = c.inText(descricao).trimmed();
    return motivo.isEmpty() ? u"CORREÇÃO DE ESTOQUE"_s : u"CORREÇÃO DE ESTOQUE - "_s + motivo;
}

struct Linha {
    QVariant idProdutoLoja, idProduto, idLoja, qtAtual, qtIdeal;
};

const QString sqlLeLinha = u"SELECT idProdutoLoja, idProduto, idLoja, qtAtual, qtIdeal "
                           "FROM estProdutoLoja WHERE idProdutoLoja = :id"_s;

// The stock row, locked for the rest of the procedure; empty key when missing.
Linha leLinha(db::ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(sqlLeLinha + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0), r.cell(0, 1), r.cell(0, 2), r.cell(0, 3), r.cell(0, 4)};
}

// A shop never holds fewer than no units: a figure below zero is refused,
// naming the product.
void recusaNegativo(db::ProcContext& c, qint64 quantidade, const QVariant& produto,
                    const QVariant& loja) {
    if (quantidade < 0)
        throw db::DbError(
                db::ErrorKind::Constraint,
                u"O estoque do produto %1 não pode ficar negativo (%2)."_s.arg(
                        estoque::descreveEstoque(c, produto, loja), QString::number(quantidade)));
}

const QString sqlInsereHistorico =
        u"INSERT INTO estProdutoLojaHistorico (idProdutoLoja, idProduto, idLoja, tpOperacao, "
        "qtAtualAnterior, qtAtual, qtIdealAnterior, qtIdeal, idUsuario, dtRegistro, "
        "dsJustificativa) VALUES (:pl, :p, :l, :op, :qa0, :qa1, :qi0, :qi1, :u, "_s;

// The record of a change made by hand: who, when, from what to what and why.
void registraHistorico(db::ProcContext& c, const QString& operacao, const Linha& antes,
                       const Linha& depois) {
    const Linha& chaves = antes.idProdutoLoja.isNull() ? depois : antes;
    c.exec(sqlInsereHistorico + c.dialect().now() + u", :ds)"_s,
           {{u"pl"_s, chaves.idProdutoLoja},
            {u"p"_s, chaves.idProduto},
            {u"l"_s, chaves.idLoja},
            {u"op"_s, operacao},
            {u"qa0"_s, antes.qtAtual},
            {u"qa1"_s, depois.qtAtual},
            {u"qi0"_s, antes.qtIdeal},
            {u"qi1"_s, depois.qtIdeal},
            {u"u"_s, chave(c.in(idUsuario))},
            {u"ds"_s, texto(c.in(descricao))}});
}

const QString sqlProdutoELojaExistem =
        u"SELECT (SELECT COUNT(*) FROM tbgProduto WHERE idProduto = :p) * (SELECT COUNT(*) "
        "FROM tbgLoja WHERE idLoja = :l)"_s;
const QString sqlInsereLinha = u"INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, "
                               "qtIdeal) VALUES (:p, :l, 0, :qi) ON CONFLICT (idProduto, "
                               "idLoja) DO NOTHING RETURNING idProdutoLoja"_s;
const QString sqlChaveDaLinha =
        u"SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s;

// Creates the stock row of a product in a shop. A product has one row per
// shop: when the row exists already the insert is refused (@Retorno -1)
// and @idProdutoLoja gives the existing row, so callers that only need
// the row get it either way. With @idUsuario and @Descricao the creation
// is recorded with its reason.
void SPIestProdutoLoja(ProcContext& c) {
    const QVariant produto = chave(c.in(idProduto));
    const QVariant loja = chave(c.in(idLoja));
    const bool existem =
            !produto.isNull() && !loja.isNull() &&
            c.scalar(sqlProdutoELojaExistem, {{u"p"_s, produto}, {u"l"_s, loja}}).toLongLong() > 0;
    if (!existem) {
        c.out(idProdutoLoja, QVariant());
        c.setRetorno(-1);
        return;
    }
    Linha nova{{}, produto, loja, c.inInt(qtAtual), c.inInt(qtIdeal)};
    // Units on hand come in as a correction by hand or in a batch; an
    // empty row (a lens picked for a sale) needs no right.
    if (nova.qtAtual.toLongLong() != 0)
        estoque::exigeOperacao(
                c, chave(c.in(idUsuario)),
                {estoque::OperacaoAlterarEstoque, estoque::OperacaoAlterarEstoqueLote},
                u"alterar o estoque"_s, produto, loja);
    recusaNegativo(c, nova.qtAtual.toLongLong(), produto, loja);
    // Created empty; the units it starts with come in through a
    // movement line, so the fiscal inventory sees them.
    const db::ResultSet r =
            c.exec(sqlInsereLinha, {{u"p"_s, produto}, {u"l"_s, loja}, {u"qi"_s, nova.qtIdeal}});
    if (r.rowCount() == 0) {
        c.out(idProdutoLoja, c.scalar(sqlChaveDaLinha, {{u"p"_s, produto}, {u"l"_s, loja}}));
        c.setRetorno(-1);
        return;
    }
    nova.idProdutoLoja = r.cell(0, 0);
    estoque::ajustaEstoque(c, loja, chave(c.in(idUsuario)), descricaoAcerto(c),
                           {{produto, nova.qtAtual.toLongLong()}});
    registraHistorico(c, u"I"_s, Linha{}, nova);
    c.out(idProdutoLoja, nova.idProdutoLoja);
    c.setRetorno(nova.idProdutoLoja);
}

const QString sqlAlteraIdeal =
        u"UPDATE estProdutoLoja SET qtIdeal = :qi WHERE idProdutoLoja = :id"_s;

// Changes the quantity a shop should hold.
void SPUestProdutoLoja2(ProcContext& c) {
    const qint64 n =
            c.exec(sqlAlteraIdeal, {{u"qi"_s, c.inInt(qtIdeal)}, {u"id"_s, c.in(idProdutoLoja)}})
                    .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idProdutoLoja) : QVariant(-1));
}

// Corrects the units on hand and the ideal quantity by hand, for a user
// holding the stock correction's operation, recording the user, the
// values before and after and the justification. The units never go
// below zero. The caller sends in @qtAtualAnterior the units it showed
// the user: when a sale or any other movement has changed them since, the
// correction would undo that movement, so it is refused and the user
// reloads the row.
void SPUestProdutoLoja_MANUAL2(ProcContext& c) {
    const Linha antes = leLinha(c, c.in(idProdutoLoja));
    if (antes.idProdutoLoja.isNull()) {
        c.setRetorno(-1);
        return;
    }
    estoque::exigeOperacao(c, chave(c.in(idUsuario)), {estoque::OperacaoAlterarEstoque},
                           u"alterar o estoque"_s, antes.idProduto, antes.idLoja);
    recusaNegativo(c, c.inInt(qtAtual), antes.idProduto, antes.idLoja);
    const QVariant exibido = c.in(qtAtualAnterior);
    if (exibido.isNull())
        throw db::DbError(db::ErrorKind::Other,
                          u"SPUestProdutoLoja_MANUAL2: @qtAtualAnterior is required"_s);
    if (exibido.toLongLong() != antes.qtAtual.toLongLong())
        throw db::DbError(
                db::ErrorKind::Constraint,
                u"O estoque deste produto foi alterado por outra operação desde que foi "
                "exibido (exibido: %1, atual: %2). Cancele e clique em Alterar novamente para "
                "recarregar a quantidade atual."_s.arg(exibido.toLongLong())
                        .arg(antes.qtAtual.toLongLong()));
    Linha depois = antes;
    depois.qtAtual = c.inInt(qtAtual);
    depois.qtIdeal = c.inInt(qtIdeal);
    c.exec(sqlAlteraIdeal, {{u"qi"_s, depois.qtIdeal}, {u"id"_s, antes.idProdutoLoja}});
    // The units through an adjustment movement, as every stock change.
    estoque::ajustaEstoque(c, antes.idLoja, chave(c.in(idUsuario)), descricaoAcerto(c),
                           {{antes.idProduto, depois.qtAtual.toLongLong()}});
    registraHistorico(c, u"U"_s, antes, depois);
    c.setRetorno(antes.idProdutoLoja);
}

const QString sqlLinhaEmUso = u"SELECT 1 FROM %1 WHERE idProdutoLoja = :id"_s;
const QString sqlExcluiLinha = u"DELETE FROM estProdutoLoja WHERE idProdutoLoja = :id"_s;

// Deletes a stock row, for a user holding the stock correction's
// operation, recording who did it and why. A row that movements or
// documents refer to is history (past inventories are summed from its
// lines): it is refused, naming the product, and the units are set to zero
// by a correction instead, which writes the adjustment.
void SPDestProdutoLoja(ProcContext& c) {
    const Linha antes = leLinha(c, c.in(idProdutoLoja));
    if (antes.idProdutoLoja.isNull()) {
        c.setRetorno(-1);
        return;
    }
    estoque::exigeOperacao(c, chave(c.in(idUsuario)), {estoque::OperacaoAlterarEstoque},
                           u"excluir o estoque"_s, antes.idProduto, antes.idLoja);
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
        if (!c.scalar(sqlLinhaEmUso.arg(QLatin1String(r.tabela)) + db::Dialect::limit(1),
                      {{u"id"_s, antes.idProdutoLoja}})
                     .isNull())
            usos << QLatin1String(r.oQue);
    if (!usos.isEmpty())
        throw db::DbError(
                db::ErrorKind::Constraint,
                u"O estoque do produto %1 tem %2 e não pode ser excluído: para zerá-lo, altere "
                "a quantidade para 0 com a justificativa."_s.arg(
                        estoque::descreveEstoque(c, antes.idProduto, antes.idLoja),
                        usos.join(u", "_s)));
    c.exec(sqlExcluiLinha, {{u"id"_s, antes.idProdutoLoja}});
    registraHistorico(c, u"D"_s, antes, Linha{});
    c.setRetorno(antes.idProdutoLoja);
}

} // namespace

void registerEstProdutoLoja() {
    db::ProcRegistry::add(
            u"SPIestProdutoLoja"_s,
            {idProdutoLoja, idProduto, qtAtual, qtIdeal, idLoja, idUsuario, descricao},
            SPIestProdutoLoja);
    db::ProcRegistry::add(u"SPUestProdutoLoja2"_s, {idProdutoLoja, qtIdeal}, SPUestProdutoLoja2);
    db::ProcRegistry::add(u"SPUestProdutoLoja_MANUAL2"_s,
                          {idProdutoLoja, qtAtual, qtIdeal, idUsuario, descricao, qtAtualAnterior},
                          SPUestProdutoLoja_MANUAL2);
    db::ProcRegistry::add(u"SPDestProdutoLoja"_s, {idProdutoLoja, idUsuario, descricao},
                          SPDestProdutoLoja);
}

} // namespace database
