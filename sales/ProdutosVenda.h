#pragma once
// The product lines of a sale as the sale form keeps them: read from the
// database, taken in the order of their stock rows, and removed.
#include "core/Geral.h"
#include "platform/db/Currency.h"

#include <QList>
#include <QMap>
#include <QString>

namespace vendas {

// A sold line: the product and the line's values as numbers.
struct LinhaProduto {
    TProduto produto;
    int qtVenda = 0;
    Currency vlVenda, vlDesconto;
};

// The lines of a sale by idVendaProduto.
using ProdutosVenda = QMap<int, LinhaProduto>;

// The sale's lines as stored now.
ProdutosVenda LeProdutos(int idVenda);

// What the lines come to before their discounts, and their discounts.
Currency ValorBruto(const ProdutosVenda& linhas);
Currency Descontos(const ProdutosVenda& linhas);

// The keys of the lines in the order of their stock rows: a write over
// several lines takes the rows in the one order every stock write uses.
QList<int> NaOrdemDoEstoque(const ProdutosVenda& linhas);

// Removes the lines in the caller's transaction, in stock order, each with
// its reason in the sale's audit. Deactivating the sale keeps its lenses and
// takes an issued document's stock movement along. Throws on the first
// refusal, so the caller's transaction keeps every line.
void ExcluiProdutos(int idVenda, const ProdutosVenda& linhas, const QString& motivo,
                    bool desativando);

} // namespace vendas
