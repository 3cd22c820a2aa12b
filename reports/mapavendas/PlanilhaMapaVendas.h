#pragma once
// The sales map as a four-sheet workbook: the plans of each row key
// ("Analítico"), the payment types of each key ("Analítico - Forma
// Pagamento"), the plans of the whole selection ("Resumo_Plano") and its
// payment types ("Resumo_Forma").
#include "core/FiltroRelatorio.h"
#include "platform/db/Currency.h"
#include "platform/excel/Workbook.h"
#include "platform/report/DataSource.h"

#include <QString>

namespace mapavendas {

// What the outputs show of the selection.
struct TTextosMapa {
    QString Modelo;   // "LOJA", "VENDEDOR" or "VENDEDOR DOMICILIAR"
    QString Lojas;    // "TODAS AS LOJAS" or the ticked stores
    QString Unidades; // "TODAS AS UNIDADES" or the ticked units
    TPeriodo Periodo;
};

// A percentage with two decimals (45,30) as the fraction a percentage cell
// holds (0,453).
double Fracao(const Currency& percentual);
// A plan's share of its key's total, to two decimals of the percentage, as
// such a fraction (50 of 480 is 10,42%: 0,1042); 0 when the total is 0.
double FracaoPlano(const Currency& plano, const Currency& total);

// The four datasets as the queries give them ("Relatorio", "Resumo",
// "Geral", "ResumoPagamento"); "Relatorio" holds at least one row.
excel::Workbook Planilha(const report::DataSource& relatorio, const report::DataSource& resumo,
                         const report::DataSource& geral, const report::DataSource& resumoPagamento,
                         const TTextosMapa& textos);

} // namespace mapavendas
