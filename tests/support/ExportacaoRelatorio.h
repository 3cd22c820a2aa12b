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
