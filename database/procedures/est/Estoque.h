#pragma once
// What movement lines do to the shop stock (estProdutoLoja). Every procedure
// that writes or removes movement lines goes through these two functions, so
// the stock of a shop always equals what its lines say.
#include "platform/db/StoredProc.h"

#include <QList>

namespace database::estoque {

// What one line did to the stock: the stock row it touched (null when none)
// and the signed quantity it added to qtAtual.
struct EfeitoLinha {
    QVariant idProdutoLoja;
    qint64 qtEstoque = 0;
};

// Applies a line of `qtProduto` units of a product to the stock of the
// movement's shop, as the movement's type says (estTipoMovimento.tpEstoque),
// creating the shop's stock row when it has none. Safe with several clients
// at once: quantities change in one statement on the locked row, never as a
// value read and written back.
EfeitoLinha aplicaLinha(db::ProcContext& c, const QVariant& idMovimento, const QVariant& idProduto, qint64 qtProduto);

// Undoes what the given lines did to the stock and deletes them.
void desfazLinhas(db::ProcContext& c, const QList<qint64>& idsMovimentoProduto);

} // namespace database::estoque
