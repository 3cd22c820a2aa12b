#pragma once
// The one writer of stock movements: a movement with its product lines, the
// lines a document adds to its movement later, the removal of a supplier
// note's or a sale's movements (giving the shop back what their lines did),
// and the entry of a supplier note's goods into the shop's stock. Sales,
// issued NF-e, supplier notes, stock changes and the old system's stock file
// all write through here (it lives below them all, so each can reach it); no
// other code runs the movement procedures. The database checks that the
// writer holds the operation of each movement's type.
//
// Each function is one transaction (a savepoint inside the caller's, so a
// document that writes more than its movement keeps one unit of work). The
// stock rows a write touches are locked first, all in one order. A refusal
// or a failure raises with the reason, naming the line's product.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/ValorUnitario.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace movimentos {

// Movement types the program writes.
inline constexpr int TipoEntradaNota = 2; // a supplier note's goods, confirmed
inline constexpr int TipoVenda = 3;
inline constexpr int TipoAcerto = 4; // the stock set to a counted quantity
inline constexpr int TipoEntradaNFe = 9;
inline constexpr int TipoSaidaNFe = 11;
inline constexpr int TipoImportacaoNota = 14; // a supplier note waiting for its shop's receipt

// One product line: whole units (the stock counts units) at a unit value
// kept with the decimals its document gives. `descricao` names the product
// in a refusal (the product's key when empty).
struct Linha {
    int idProduto = 0;
    qint64 quantidade = 0;
    ValorUnitario valorUnitario;
    QString descricao = {};
    QString cdProdutoFornecedor = {};
    int idFornecedor = 0;
    // The line's total as its document states it (a supplier note's item
    // vProd); none: quantity × unit value to the cent.
    std::optional<Currency> valorTotal = std::nullopt;
};

// A movement header with its lines. Keys of 0 are none; an invalid date
// takes the server's clock.
struct Movimento {
    int idVenda = 0;
    int idNota = 0;
    int idNFe = 0;
    int idLoja = 0;
    int idCFOP = 0;
    QString descricao;
    int idTipo = 0;
    Currency valor;
    QDateTime data;
    QList<Linha> linhas;
};

// A written movement: its key and its lines' keys, in the order given.
struct Gravado {
    qint64 idMovimento = 0;
    QList<qint64> idsLinhas;
};

// Writes the movements with their lines (a sale's, an issued NF-e's for both
// its shops, a supplier note's, a stock adjustment's) in one transaction; the
// stock rows of every line are locked first. `idUsuario` is who wrote them,
// who must hold the operation of each movement's type.
QList<Gravado> Grava(db::Connection& conn, int idUsuario, const QList<Movimento>& movimentos);
Gravado Grava(db::Connection& conn, int idUsuario, const Movimento& movimento);

// Adds lines to a movement already written (a manual note's, whose header
// its note procedure writes) by `idUsuario`; returns their keys.
QList<qint64> AcrescentaLinhas(db::Connection& conn, int idUsuario, qint64 idMovimento, int idLoja,
                               const QList<Linha>& linhas);

// Removes the movements of a supplier note or of a sale with their lines,
// giving the shop back what the lines took or taking back what they added;
// `idUsuario` is who undoes them. Returns how many movements went.
int DesfazNota(db::Connection& conn, int idUsuario, int idNota);
int DesfazVenda(db::Connection& conn, int idUsuario, int idVenda);
// The NF-e of a sale takes over the sale's exit before its own movement is
// written: the sale's lines are untied and its sale movement undone, under
// the note's operations, so the units leave once. Returns the movements undone.
int PassaSaidaDaVendaANota(db::Connection& conn, int idUsuario, int idNFe);

// A product of a supplier note and the units of it that enter the shop.
struct Entrada {
    int idProduto = 0;
    qint64 quantidade = 0;
    QString descricao = {};
};

// The shop confirms a note's receipt: the note's movement becomes a supplier
// note entry (type 2) and each line's units enter the shop's stock through
// the note's movement lines.
void ConfirmaEntradaNota(db::Connection& conn, int idUsuario, qint64 idMovimento, int idNota,
                         int idLoja, const QList<Entrada>& entradas);
// The goods of a note enter the shop's stock at once (a custom import, a
// manual note), each through one of the note's movement lines of its product.
void EntradaPelaNota(db::Connection& conn, int idUsuario, int idNota, int idLoja,
                     const QList<Entrada>& entradas);

// The largest quantity one line may carry (the stock columns' range).
inline constexpr qint64 QuantidadeMaximaLinha = 2147483647;

} // namespace movimentos
