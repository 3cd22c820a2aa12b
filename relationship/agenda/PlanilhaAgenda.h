#pragma once
// The sheet both agenda reports write: title, the user's store and CNPJ on
// the left, the filters on the right, a coloured header band on row 6 and one
// row per record from row 7, the columns declared once for the preview too.
#include "platform/excel/Workbook.h"
#include "platform/report/Columns.h"
#include "platform/report/DataSource.h"

#include <QSet>
#include <QStringList>

struct TPlanilhaAgenda {
    QString Titulo;
    // Texts of the right-hand block: column G from row 1 on, then column H.
    QStringList FiltrosG;
    QStringList FiltrosH;
    int TamanhoCabecalho = 10; // font of the store, CNPJ and filter lines
    bool FiltrosItalico = false;
    // Columns (1-based) whose header and cells are centred.
    QSet<int> Centradas;
    QList<double> Larguras; // empty: none set
    bool AutoAjuste = false;
};

// Writes the sheet; the first data row is 7.
void EscrevePlanilhaAgenda(excel::Worksheet& planilha, const TPlanilhaAgenda& p,
                           const report::Columns& colunas, const report::DataSource& dados);
