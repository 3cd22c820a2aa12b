#pragma once
// The search of sales and duplicatas with what is still owed on them, shared
// by the look-up dialog and the booklet printing.
#include <QString>

namespace db {
class Dialect;
class Query;
} // namespace db

namespace recebiveis {

enum class FiltroBusca { Cliente, CodigoCliente, Venda, Duplicata };

// One row per sale or duplicata with a qualifying instalment (open ones only
// unless `todas`): ID, CD, TIPO ("VENDA"/"DUPLICATA"), Data, nmPessoa,
// idPessoa, vlTotal (sum of those instalments), idStatusAdimplencia. The text
// is bound as :texto (customer name) or :codigo (the other filters, a number).
QString SqlBuscaVendaDuplicata(const db::Dialect& d, FiltroBusca filtro, bool soVenda, bool todas);

// Sets `qry` (closed) to that search over `texto`, bound as the filter wants it.
void PreparaBuscaVendaDuplicata(db::Query& qry, FiltroBusca filtro, const QString& texto,
                                bool soVenda, bool todas);

// Codes are numbers: a text that is not one never reaches the database.
bool CodigoNumerico(const QString& texto);

} // namespace recebiveis
