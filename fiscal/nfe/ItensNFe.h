#pragma once
// The items of an NF-e being composed and the arithmetic of their taxes and
// of the note's totals. Values stay numbers (Currency, four decimals) from
// the editor to the procedures: nothing is read back from what a list shows.
//
// A return CFOP changes the rules: the item total ignores the discount, IPI
// is taken on value minus discount and ICMS on the item's own base, each
// rounded half to even to the cent, and the note's freight is the sum of the
// items' freight. For any other CFOP the total is quantity x (value -
// discount), and IPI and ICMS are the rates on it, to the cent (half away
// from zero, as the money columns keep them).
#include "platform/db/Currency.h"

#include <QList>
#include <QString>
#include <optional>

namespace nfe {

struct TProdutoNota {
    int idProdutoLoja = 0;
    int idProduto = 0;
    QString cdProduto;
    QString cdReferencia;
    QString dsProduto;
    int qtProduto = 0;
    Currency vlProduto;  // unit value
    Currency vlDesconto; // unit discount
    Currency vlTotal;
    QString cdEnqIPI; // text: "001" keeps its zeros
    int idCSTIPI = 0;
    QString dsCSTIPI;
    Currency aliqICMS; // percent
    Currency vICMS;
    Currency aliqIPI; // percent
    Currency vIPI;
    Currency vlOutro;    // other costs of the item (not per unit)
    Currency vlBaseICMS; // unit ICMS base of a return
    Currency vlFrete;    // the item's freight (returns)
    Currency vBCST;      // unit ICMS ST base
    Currency pICMSST;    // percent
    Currency vICMSST;
    int modBCST = -1;               // -1: none
    std::optional<Currency> pMVAST; // none: not written
};

// What the item editor holds when "Add" is pressed.
struct EntradaItem {
    int idProdutoLoja = 0;
    int idProduto = 0;
    QString cdProduto, cdReferencia, dsProduto;
    int qtProduto = 0;
    Currency vlProduto, vlDesconto, vlOutro, vlBaseICMS, aliqICMS, aliqIPI, vlFrete, vBCST, pICMSST;
    QString cdEnqIPI = QStringLiteral("999");
    int idCSTIPI = 0;
    QString dsCSTIPI;
    int modalidadeST = 0; // index of the ICMS ST modality box
    Currency pMVAST;      // "MVAST(%):"
};

// The item the editor's values make, with its computed values.
TProdutoNota MontaItem(const EntradaItem& e, bool flDevolucao);

// Hand-set tax values (F2). A return takes the three values; any other CFOP
// takes ICMS and IPI and derives their rates from the item total (ICMS ST
// stays). False, with the item unchanged, for a non-return item whose total
// is zero: there is no rate that gives a value on nothing.
bool AlteraImpostos(TProdutoNota& item, bool flDevolucao, Currency vICMS, Currency vIPI,
                    Currency vICMSST);

// The items of one note in the order they were added; at most one per stock row.
class ProdutosNota {
public:
    bool contem(int idProdutoLoja) const { return indice(idProdutoLoja) >= 0; }
    // False (nothing changed) when the stock row is already an item.
    bool adiciona(const TProdutoNota& item);
    bool remove(int idProdutoLoja);
    TProdutoNota* item(int idProdutoLoja);
    const QList<TProdutoNota>& itens() const { return m_itens; }
    void limpa() { m_itens.clear(); }
    int size() const { return static_cast<int>(m_itens.size()); }
    bool isEmpty() const { return m_itens.isEmpty(); }

private:
    int indice(int idProdutoLoja) const;
    QList<TProdutoNota> m_itens;
};

// The note's totals of the "CONFIG. NFe" tab.
struct TotaisNota {
    int qtProdutos = 0; // "QT. PRODUTOS:"
    int qtPecas = 0;    // "QT. PEÇAS:"
    Currency vlItens;   // "VL. TOTAL:" (sum of the items' totals)
    Currency TotalProdutos, Desconto, Outros, IPI, ICMS, BaseICMS, ICMSST;
    Currency Frete; // a return's freight is its items'
    Currency TotalNota;
};
TotaisNota CalculaTotais(const ProdutosNota& itens, bool flDevolucao, Currency vlFrete,
                         Currency vlSeguro);

// quantity x value, exact.
Currency Vezes(int quantidade, Currency valor);
// value x percent / 100 to the cent, half away from zero.
Currency Percentual(Currency valor, Currency percentual);

} // namespace nfe
