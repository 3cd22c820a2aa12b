#pragma once
#include "StockTest.h"
#include "core/FiltroRelatorio.h"
#include "platform/report/DataSource.h"

#include <QListWidget>

// One small stock for the stock reports: two physical shops of the user
// (Centro, Norte), one shop of another user (Vale), two groups, a brand, and
// movements dated where each test needs them.
class RelatorioEstoqueTest : public StockTest {
protected:
    void SetUp() override;

    // A movement of one product line at a date and unit value.
    void mov(int idTipo, int idLoja, int idProduto, int qt, const char* valor,
             const QDateTime& quando);
    // Rows of a dataset as "a|b|c" texts (money with two decimals).
    static QStringList linhas(const report::DataSource& ds, const QStringList& colunas);
    static void marca(TListaFiltro* lista, const QString& texto);
    static void marcaTodos(TListaFiltro* lista);

    int centro = 0, norte = 0, vale = 0;
    int armacoes = 0, lentes = 0, marca1 = 0;
};
