#pragma once
#include "platform/db/Query.h"

namespace report {
class Report;
}

// The sale sheet's data: the sale with its customer and totals (one row of
// "FichaVenda"), its product lines ("Produtos") and its payment lines
// ("Pagamentos"), each read on its own so the lines never multiply one another
// and a customer without a street address still prints.
class FichaVenda {
public:
    FichaVenda();

    db::Query qryVenda;
    db::Query qryProdutos;
    db::Query qryPagamentos;

    // Opens the sale's datasets.
    void Abre(int idVenda);
    // Opens them and prepares the report: the layout "FichaVenda" from the
    // report folder, or the program's own when the folder has none.
    void Monta(int idVenda, report::Report& rep);
};
