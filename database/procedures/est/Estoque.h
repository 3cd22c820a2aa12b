#pragma once
// What movement lines do to the shop stock (estProdutoLoja). Every procedure
// that writes or removes movement lines goes through these two functions, so
// the stock of a shop always equals what its lines say.
#include "platform/db/StoredProc.h"

#include <QList>
#include <initializer_list>

namespace database::estoque {

// What one line did to the stock: the stock row it touched (null when none),
// the signed quantity it added to qtAtual and, when it left the stock below
// zero, the operation that allowed it (null otherwise).
struct EfeitoLinha {
    QVariant idProdutoLoja;
    qint64 qtEstoque = 0;
    QVariant cdOperacaoNegativo;
};

// Adds `quantidade` (negative to take units away) to the stock of a product
// in a shop, creating the shop's row when it has none, and returns the row's
// key. The only way quantities change by a difference: one statement on the
// locked row, never a value read and written back, so writers at the same
// moment lose nothing. Units taken away never leave the row below zero
// (refused naming the product and the shop): units allowed below zero go
// through aplicaLinha, which checks the operation that allows it.
QVariant somaEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja,
                     qint64 quantidade);
// The same on a stock row named by its key; a row that is gone is left alone.
void somaNaLinha(db::ProcContext& c, const QVariant& idProdutoLoja, qint64 quantidade);

// Applies a line of `qtProduto` units of a product to the stock of the
// movement's shop, as the movement's type says (estTipoMovimento.tpEstoque),
// creating the shop's stock row when it has none. `idUsuario` is who writes
// the line (null: the movement's user), who must hold the operation of the
// movement's type (see exigeOperacaoDoMovimento), whether or not the line
// changes the stock; a line that would leave the stock below zero is refused,
// except an exit the product allows it for (see OperacaoEstoqueNegativo),
// written by a user holding that operation.
EfeitoLinha aplicaLinha(db::ProcContext& c, const QVariant& idMovimento, const QVariant& idProduto,
                        qint64 qtProduto, const QVariant& idUsuario = {});

// The operation under which a line of movement type `idTipoMovimento` may
// take the stock of `idProduto` below zero, or 0 when nothing allows it: a
// sale of a product registered with "Permite estoque negativo" (or of a lens,
// which the sale orders) and an exit NF-e of such a product.
int OperacaoEstoqueNegativo(db::ProcContext& c, int idTipoMovimento, const QVariant& idProduto);

// "123 - ARMAÇÃO X na loja CENTRO": how every refusal of a stock write names
// the stock row it is about.
QString descreveEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja);

// Refuses, naming the row, a user who holds none of `operacoes`; `acao` says
// what was refused ("alterar o estoque").
void exigeOperacao(db::ProcContext& c, const QVariant& idUsuario,
                   std::initializer_list<int> operacoes, const QString& acao,
                   const QVariant& idProduto, const QVariant& idLoja);

// The operations under which a movement of `idTipoMovimento` is written,
// changed or undone, as the documents that write each type are guarded: a
// sale's (or the change of a sold product), an issued NF-e's, a supplier
// note's import, and any of the stock corrections for an adjustment. Empty
// for a type no document writes. The movements of an NF-e issued for a sale
// (`notaDeVenda`) are written by the flow of either document: the NF-e
// screen's operation or the sale's NF-e.
QList<int> OperacoesDoMovimento(int idTipoMovimento, bool notaDeVenda = false);
// Refuses a user who holds none of them (a type without operations always),
// naming the type and, when given, the product and the shop; `acao` says what
// was refused ("gravar o movimento").
void exigeOperacaoDoMovimento(db::ProcContext& c, const QVariant& idUsuario, int idTipoMovimento,
                              const QString& acao, const QVariant& idProduto = {},
                              const QVariant& idLoja = {}, bool notaDeVenda = false);
// The NF-e `idNFe` was issued for a sale (it is a sale's note).
bool NotaDeVenda(db::ProcContext& c, const QVariant& idNFe);

// A quantity of stock in parameter `p`: whole units only. A fraction (or
// nothing) is refused by name instead of being cut by a conversion below.
qint64 quantidadeInteira(const db::ProcContext& c, const QString& p);

// Brings `quantidade` units of a product of a supplier note into the stock of
// `idLoja` through the note's movement lines for the product: at most what
// they hold less what was already brought in (more is refused, naming the
// product and the note), into a line of exactly that quantity still to come
// when there is one, else filling the lines in order. Each line keeps the
// stock row and what it brought in, so removing the movement takes exactly
// that back. Returns the shop's stock row of the product.
QVariant entradaPelaNota(db::ProcContext& c, const QVariant& idNota, const QVariant& idProduto,
                         const QVariant& idLoja, qint64 quantidade);

// The stock adjustment movement type: its lines set the shop's stock to
// their quantity and keep the difference.
constexpr int TipoAcertoEstoque = 4;

// The operations of the stock writers, checked where they write.
constexpr int OperacaoAlterarEstoque = 100000045;        // corrections by hand ("Alterar Estoque")
constexpr int OperacaoAlterarEstoqueLote = 100000236;    // stock rows of a product in many shops
constexpr int OperacaoImportacao = 100000018;            // the stock file of the old system
constexpr int OperacaoFinalizaBalanco = 100000079;       // finishing a count
constexpr int OperacaoCorrigeEstoqueBalanco = 100000770; // a line's system quantity during a count
constexpr int OperacaoConfirmaRemessa = 100000040;    // a shop confirming a supplier note's goods
constexpr int OperacaoVenda = 100000042;              // a sale
constexpr int OperacaoNotaFiscal = 100000088;         // an NF-e issued by a shop
constexpr int OperacaoNotaFiscalVenda = 100000247;    // the NF-e of a sale, from the sale
constexpr int OperacaoImportacaoNota = 100000015;     // a supplier note imported or typed in
constexpr int OperacaoAlteraProdutoVenda = 100000116; // another product put on a sale's line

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
QVariant ajustaEstoque(db::ProcContext& c, const QVariant& idLoja, const QVariant& idUsuario,
                       const QString& descricao,
                       const QList<std::pair<QVariant, qint64>>& novasQuantidades,
                       const QVariant& idMovimento = {});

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
void travaEmOrdemPorCodigo(db::Connection& conn, const QVariant& idLoja,
                           const QStringList& codigos);

// Undoes what the given lines did to the stock and deletes them. Taking back
// units a line brought in never leaves the stock below zero: refused, naming
// the product.
void desfazLinhas(db::ProcContext& c, const QList<qint64>& idsMovimentoProduto);
// Undoes the lines of the given movements (as desfazLinhas) and deletes the
// movements; the caller has locked them and checked who undoes them.
void desfazMovimentos(db::ProcContext& c, const QList<qint64>& idsMovimento);

} // namespace database::estoque
