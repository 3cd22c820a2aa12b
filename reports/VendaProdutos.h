#pragma once
// The figures of the sold-products report that are derived from its item
// rows: the discount's share and the summaries by sex and age range.
#include "platform/db/Currency.h"
#include "platform/report/DataSource.h"

#include <QString>
#include <memory>
#include <vector>

namespace vendaprodutos {

// The line's discount as a percentage of quantity times price; 0 when that
// gross value is 0.
double PercentualDesconto(qint64 quantidade, const Currency& preco, const Currency& desconto);

// One item row as the summaries read it.
struct Item {
    int idVenda = 0;
    int idLoja = 0;
    QString nmLoja;
    int idPessoa = 0;
    Currency vlSubTotal;
    int sexo = -1;         // 1 male, 0 female, -1 not registered
    int idFaixaEtaria = 0; // 0: outside every range
    QString dsFaixaEtaria;
};

// Each summary counts the distinct combinations of sale, store, item value
// and customer, leaving out customers without a registered sex or outside
// every age range.
std::shared_ptr<report::TableDataSource> ResumoGenero(const std::vector<Item>& itens);
// One row per store and age range; the range's values in "<id>vl" and its
// distinct sales in "<id>qt" (ids 1 to 5 have columns), by store name.
std::shared_ptr<report::TableDataSource> ResumoFaixa(const std::vector<Item>& itens);
// One row per age range over every store, for the chart.
std::shared_ptr<report::TableDataSource> ResumoFaixaGrafico(const std::vector<Item>& itens);

} // namespace vendaprodutos
