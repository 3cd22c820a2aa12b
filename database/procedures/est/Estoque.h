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

// Adds `quantidade` (negative to take units away) to the stock of a product
// in a shop, creating the shop's row when it has none, and returns the row's
// key. The only way quantities change by a difference: one statement on the
// locked row, never a value read and written back, so writers at the same
// moment lose nothing.
QVariant somaEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja, qint64 quantidade);

// Applies a line of `qtProduto` units of a product to the stock of the
// movement's shop, as the movement's type says (estTipoMovimento.tpEstoque),
// creating the shop's stock row when it has none.
EfeitoLinha aplicaLinha(db::ProcContext& c, const QVariant& idMovimento, const QVariant& idProduto, qint64 qtProduto);

// A quantity of stock in parameter `p`: whole units only. A fraction (or
// nothing) is refused by name instead of being cut by a conversion below.
qint64 quantidadeInteira(const db::ProcContext& c, const QString& p);

// Brings `quantidade` units of a product of a supplier note into the stock of
// `idLoja` through one of the note's movement lines for the product that has
// not been brought in yet (the first of that quantity, else the first); the
// line keeps the stock row and the quantity, so removing the movement takes
// exactly that back. A product whose lines were all brought in is not brought
// in twice. Returns the shop's stock row of the product.
QVariant entradaPelaNota(db::ProcContext& c, const QVariant& idNota, const QVariant& idProduto, const QVariant& idLoja,
                         qint64 quantidade);

// The stock adjustment movement type: its lines set the shop's stock to
// their quantity and keep the difference.
constexpr int TipoAcertoEstoque = 4;

// The most units of one product a shop can hold: a figure past it in a file
// or a form is a mistake (a code in the quantity column, a unit typed as
// thousands), refused the same on both engines.
constexpr qint64 QuantidadeMaxima = 999999;

// The units of a product a shop holds now (0 when it has no row), its row
// created and locked for the rest of the transaction.
qint64 quantidadeTravada(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja);

// Sets the stock of some products of a shop through one adjustment movement
// with a line per (product, new quantity): the fiscal inventory and the
// movement reports see the change, and removing the movement gives the shop
// back exactly what it had. Lines whose quantity the shop already holds are
// left out; with none left no movement is written (returns null). Otherwise
// returns the movement's key; with `idMovimento` the lines go into that
// movement (of the adjustment type) instead of a new one.
QVariant ajustaEstoque(db::ProcContext& c, const QVariant& idLoja, const QVariant& idUsuario, const QString& descricao,
                       const QList<std::pair<QVariant, qint64>>& novasQuantidades, const QVariant& idMovimento = {});

// Every write that changes several stock rows in one transaction locks them
// first, all in one order (their keys), so two such writes wait for each
// other instead of each holding a row the other one needs (a deadlock on
// PostgreSQL). These lock the rows of the given keys, in key order.
void travaEmOrdem(db::ProcContext& c, QList<qint64> idsProdutoLoja);
// The same for (product, shop) pairs, creating the rows a shop lacks first.
void travaEmOrdem(db::ProcContext& c, const QList<std::pair<QVariant, QVariant>>& produtosLojas);
// The same from a form that writes several movement lines in its own
// transaction on `conn`.
void travaEmOrdem(db::Connection& conn, const QList<std::pair<QVariant, QVariant>>& produtosLojas);
// The same for the products of one shop named by their codes, as files name
// them; a code of no product is left to the write that refuses it.
void travaEmOrdemPorCodigo(db::Connection& conn, const QVariant& idLoja, const QStringList& codigos);

// Undoes what the given lines did to the stock and deletes them.
void desfazLinhas(db::ProcContext& c, const QList<qint64>& idsMovimentoProduto);

} // namespace database::estoque
