#pragma once
// The four datasets of the sales map: how the sales (and the duplicatas the
// map counts) of a period were paid, by plan ("Relatorio" per row key,
// "Geral" for the whole selection) and by kind of payment ("Resumo" per row
// key, "ResumoPagamento" for the whole selection).
//
// Every list reaches the SQL text as integers only; the period and the user
// whose visible stores the subtotals cover are bound (Vincula).
#include "core/FiltroRelatorio.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QList>
#include <QString>

namespace mapavendas {

// What a row of "Relatorio" and "Resumo" stands for: the index of the form's
// "Modelo do Relatório".
enum class Modelo { Loja = 0, Vendedor = 1, VendedorDomiciliar = 2 };

// The selection, read once from the form.
struct TFiltroMapa {
    TPeriodo Periodo;
    QList<int> Regioes;   // ticked regions; none: no region condition
    QList<int> Lojas;     // the stores covered (ticked, or every listed one); none: no row
    QList<int> Unidades;  // ticked units, 0 for "no unit"; none: no unit condition
    QList<int> Convenios; // ticked partner plans
    QList<int> Pessoas;   // ticked users: the seller (home seller in model 2); a duplicata's seller
    bool NaoFaturadas = true; // "Exibir Vendas Não Faturadas"
    Modelo modelo = Modelo::Loja;
};

QString SqlRelatorio(const db::Dialect& d, const TFiltroMapa& f);
QString SqlGeral(const db::Dialect& d, const TFiltroMapa& f);
QString SqlResumo(const db::Dialect& d, const TFiltroMapa& f);
QString SqlResumoPagamento(const db::Dialect& d, const TFiltroMapa& f);

// Sets the query's text and binds its values.
void Prepara(db::Query& q, const QString& sql, const TFiltroMapa& f, int idUsuario);

} // namespace mapavendas
