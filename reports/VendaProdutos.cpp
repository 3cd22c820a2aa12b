/*
 * Reduces sold-item rows to three summary tables and works out a line's discount percentage. Each
 * summary filters its input through distintos, adds the rows up in an ordered map and writes one
 * table row per map entry, so the map key decides both the grouping and the row order. The summary
 * by sex counts distinct item rows, while the two by age range count distinct sale ids. No state
 * is kept between calls.
 */
#include "VendaProdutos.h"

#include <QSet>
#include <map>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace vendaprodutos {

// The discount is that of the whole line, not of one unit: 3 at 20,00 with 6,00 off gives 6 * 100
// / 60 = 10. The result is not rounded.
double PercentualDesconto(qint64 quantidade, const Currency& preco, const Currency& desconto) {
    const Currency bruto = preco * static_cast<int64_t>(quantidade);
    if (bruto.raw() == 0) return 0.0;
    return desconto.toDouble() * 100.0 / bruto.toDouble();
}

namespace {

// The distinct set the summaries count over.
std::vector<Item> distintos(const std::vector<Item>& itens) {
    // The first row of a combination is kept and later ones are dropped, whatever their other
    // fields hold. Rows of 10,00, 10,00 and 25,00 for one sale, store and customer leave two rows
    // worth 35,00.
    std::set<std::tuple<int, int, qint64, int>> vistos;
    std::vector<Item> out;
    for (const Item& i : itens) {
        if (i.sexo < 0 || i.idFaixaEtaria == 0) continue;
        if (vistos.insert({i.idVenda, i.idLoja, i.vlSubTotal.raw(), i.idPessoa}).second)
            out.push_back(i);
    }
    return out;
}

} // namespace

std::shared_ptr<report::TableDataSource> ResumoGenero(const std::vector<Item>& itens) {
    struct Soma {
        QString nome;
        Currency vlM, vlF;
        qint64 qtM = 0, qtF = 0;
    };
    std::map<std::pair<QString, int>, Soma> lojas; // by name, then id
    for (const Item& i : distintos(itens)) {
        Soma& s = lojas[{i.nmLoja, i.idLoja}];
        s.nome = i.nmLoja;
        // Rows with a negative sex were already dropped by distintos, so the other branch receives
        // 0 and any value above 1.
        if (i.sexo == 1) {
            s.vlM += i.vlSubTotal;
            ++s.qtM;
        } else {
            s.vlF += i.vlSubTotal;
            ++s.qtF;
        }
    }
    auto t = std::make_shared<report::TableDataSource>(QStringList{
            u"idLoja"_s, u"nmLoja"_s, u"vlVendaMasculino"_s, u"vlVendaFeminino"_s,
            u"qtVendaMasculino"_s, u"qtVendaFeminino"_s, u"vlVendaTotal"_s, u"qtdVendaTotal"_s});
    for (const auto& [chave, s] : lojas)
        t->appendRow(
                {chave.second, s.nome, s.vlM, s.vlF, s.qtM, s.qtF, s.vlM + s.vlF, s.qtM + s.qtF});
    return t;
}

std::shared_ptr<report::TableDataSource> ResumoFaixa(const std::vector<Item>& itens) {
    struct Soma {
        QString faixa;
        Currency valor;
        QSet<int> vendas;
    };
    std::map<std::tuple<QString, int, int>, Soma> grupos; // store name, store id, range id
    for (const Item& i : distintos(itens)) {
        Soma& s = grupos[{i.nmLoja, i.idLoja, i.idFaixaEtaria}];
        s.faixa = i.dsFaixaEtaria;
        s.valor += i.vlSubTotal;
        // A set, because a sale with several item values in the range must count once.
        s.vendas.insert(i.idVenda);
    }
    QStringList colunas{u"idLoja"_s, u"nmLoja"_s, u"idFaixaEtaria"_s, u"dsFaixaEtaria"_s};
    for (int f = 1; f <= 5; ++f) colunas << QString::number(f) + u"vl"_s;
    for (int f = 1; f <= 5; ++f) colunas << QString::number(f) + u"qt"_s;
    auto t = std::make_shared<report::TableDataSource>(colunas);
    for (const auto& [chave, s] : grupos) {
        const auto& [nome, loja, faixa] = chave;
        std::vector<report::Value> linha{loja, nome, faixa, s.faixa};
        // A row fills just its own range's pair of columns: range 3 sets "3vl" and "3qt" and
        // leaves the other eight empty. A range id above 5 still gets a row, with all ten blank.
        for (int f = 1; f <= 5; ++f)
            linha.push_back(f == faixa ? report::Value(s.valor) : report::Value());
        for (int f = 1; f <= 5; ++f)
            linha.push_back(f == faixa ? report::Value(static_cast<qint64>(s.vendas.size()))
                                       : report::Value());
        t->appendRow(std::move(linha));
    }
    return t;
}

std::shared_ptr<report::TableDataSource> ResumoFaixaGrafico(const std::vector<Item>& itens) {
    struct Soma {
        QString faixa;
        Currency valor;
        QSet<int> vendas;
    };
    // Keyed by range alone, so the stores' values add up and the rows come out by range id.
    std::map<int, Soma> faixas;
    for (const Item& i : distintos(itens)) {
        Soma& s = faixas[i.idFaixaEtaria];
        s.faixa = i.dsFaixaEtaria;
        s.valor += i.vlSubTotal;
        s.vendas.insert(i.idVenda);
    }
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{u"idFaixaEtaria"_s, u"dsFaixaEtaria"_s, u"vlVenda"_s, u"qtVendas"_s});
    for (const auto& [id, s] : faixas)
        t->appendRow({id, s.faixa, s.valor, static_cast<qint64>(s.vendas.size())});
    return t;
}

} // namespace vendaprodutos
