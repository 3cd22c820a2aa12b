#pragma once
// The preview's exports of a report as the user would save them: the CSV
// and the workbook, read back.
#include "platform/report/Report.h"

#include <QStringList>

// The export's heading row and its first data row, cell by cell.
struct LinhasExportadas {
    QStringList cabecalho;
    QStringList primeira;
};
LinhasExportadas ExportaCsv(report::Report& rep);
LinhasExportadas ExportaXlsx(report::Report& rep);

// Both exports head with the headings the report declares for `dataset`
// and write `primeira` (CSV texts) as their first row; the workbook's first
// row starts with the same text cell.
void ConfereExportacao(report::Report& rep, const QString& dataset, const QStringList& primeira);

// What every preview a test opens goes through: a report that declares its
// columns exports, in its CSV and its workbook, a heading row equal to the
// columns of a declared dataset and, below it, one of that dataset's records
// written column by column (group fields included). A report that declares
// none fails: its exports would be the page's scattered texts.
void ConfereExportacaoDeclarada(report::Report& rep);
