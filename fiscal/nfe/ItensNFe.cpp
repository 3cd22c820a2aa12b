/*
 * Works out the money of an NF-e: an item's total and taxes, the rates behind taxes typed by hand,
 * and the sums of the note. A flag for returns runs through it all: a return keeps gross item
 * totals and takes the discount off at the end, while other notes take it off in each item.
 * ProdutosNota holds the items, one per idProdutoLoja.
 */
#include "ItensNFe.h"

namespace nfe {

Currency Vezes(int quantidade, Currency valor) { return valor * static_cast<int64_t>(quantidade); }

Currency Percentual(Currency valor, Currency percentual) { return valor.percent(percentual); }

TProdutoNota MontaItem(const EntradaItem& e, bool flDevolucao) {
    TProdutoNota p;
    p.idProdutoLoja = e.idProdutoLoja;
    p.idProduto = e.idProduto;
    p.cdProduto = e.cdProduto;
    p.cdReferencia = e.cdReferencia.trimmed();
    p.dsProduto = e.dsProduto.trimmed();
    p.qtProduto = e.qtProduto;
    p.vlProduto = e.vlProduto;
    p.vlDesconto = e.vlDesconto;
    p.cdEnqIPI = e.cdEnqIPI.trimmed();
    p.idCSTIPI = e.idCSTIPI;
    p.dsCSTIPI = e.dsCSTIPI;
    p.aliqIPI = e.aliqIPI;
    p.aliqICMS = e.aliqICMS;
    p.vlOutro = e.vlOutro;
    p.vlBaseICMS = e.vlBaseICMS;
    p.vlFrete = e.vlFrete;
    p.vBCST = e.vBCST;
    p.pICMSST = e.pICMSST;
    // The ST base is per unit: 2 units with base 50.00 at 18% give 18.00.
    p.vICMSST = p.pICMSST > Currency() ? Percentual(Vezes(p.qtProduto, p.vBCST), p.pICMSST)
                                       : Currency();
    if (p.vBCST > Currency()) {
        p.modBCST = e.modalidadeST;
        p.pMVAST = e.pMVAST;
    }
    // With 2 units at 100.00 and 10.00 off each, a return totals 200.00 and any other note 180.00.
    // IPI is charged on 180.00 in both.
    if (flDevolucao) {
        p.vlTotal = Vezes(p.qtProduto, p.vlProduto);
        p.vIPI = Percentual(Vezes(p.qtProduto, p.vlProduto - p.vlDesconto), p.aliqIPI);
        p.vICMS = Percentual(Vezes(p.qtProduto, p.vlBaseICMS), p.aliqICMS);
    } else {
        p.vlTotal = Vezes(p.qtProduto, p.vlProduto - p.vlDesconto);
        p.vIPI = Percentual(p.vlTotal, p.aliqIPI);
        p.vICMS = Percentual(p.vlTotal, p.aliqICMS);
    }
    return p;
}

bool AlteraImpostos(TProdutoNota& item, bool flDevolucao, Currency vICMS, Currency vIPI,
                    Currency vICMSST) {
    if (flDevolucao) {
        item.vICMS = vICMS;
        item.vIPI = vIPI;
        item.vICMSST = vICMSST;
        return true;
    }
    // The total is the divisor of the rates below; at zero the item is left untouched.
    if (item.vlTotal == Currency()) return false;
    // value x 100 / total, as a rate with four decimals.
    auto taxa = [&](Currency v) { return v.mulDiv(100 * Currency::Scale, item.vlTotal.raw(), 4); };
    // An ICMS of 18.00 on 180.00 gives 10.0000. The typed value is kept as well, so rounding the
    // rate cannot shift it.
    item.aliqICMS = taxa(vICMS);
    item.vICMS = vICMS;
    item.aliqIPI = taxa(vIPI);
    item.vIPI = vIPI;
    return true;
}

int ProdutosNota::indice(int idProdutoLoja) const {
    for (int i = 0; i < m_itens.size(); ++i)
        if (m_itens[i].idProdutoLoja == idProdutoLoja) return i;
    return -1;
}

bool ProdutosNota::adiciona(const TProdutoNota& item) {
    if (contem(item.idProdutoLoja)) return false;
    m_itens.append(item);
    return true;
}

bool ProdutosNota::remove(int idProdutoLoja) {
    const int i = indice(idProdutoLoja);
    if (i < 0) return false;
    m_itens.removeAt(i);
    return true;
}

// Points into the list, so do not keep it across adiciona or remove. Null when absent.
TProdutoNota* ProdutosNota::item(int idProdutoLoja) {
    const int i = indice(idProdutoLoja);
    return i < 0 ? nullptr : &m_itens[i];
}

TotaisNota CalculaTotais(const ProdutosNota& itens, bool flDevolucao, Currency vlFrete,
                         Currency vlSeguro) {
    TotaisNota t;
    for (const TProdutoNota& p : itens.itens()) {
        ++t.qtProdutos;
        t.qtPecas += p.qtProduto;
        t.vlItens += p.vlTotal;
        t.TotalProdutos += Vezes(p.qtProduto, p.vlProduto);
        t.Desconto += Vezes(p.qtProduto, p.vlDesconto);
        t.Outros += p.vlOutro;
        t.IPI += p.vIPI;
        t.ICMS += p.vICMS;
        t.BaseICMS += flDevolucao ? Vezes(p.qtProduto, p.vlBaseICMS)
                                  : Vezes(p.qtProduto, p.vlProduto - p.vlDesconto);
        if (flDevolucao) {
            t.ICMSST += p.vICMSST;
            t.Frete += p.vlFrete;
        }
    }
    if (!flDevolucao) t.Frete = vlFrete;
    // BaseICMS is already net of discount outside returns, so only a return subtracts it: 200.00 -
    // 20.00 against 180.00. ICMS is summed but not added.
    t.TotalNota = (flDevolucao ? t.TotalProdutos : t.BaseICMS) + t.Frete + vlSeguro + t.Outros +
                  t.IPI + t.ICMSST - (flDevolucao ? t.Desconto : Currency());
    return t;
}

} // namespace nfe
