#include "ExportacaoRelatorio.h"
#include "platform/excel/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

LinhasExportadas ExportaCsv(report::Report& rep) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.csv"));
    rep.exportCsv(arquivo);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bruto = f.readAll();
    if (bruto.startsWith("\xEF\xBB\xBF")) bruto = bruto.mid(3);
    const QStringList linhas = QString::fromUtf8(bruto).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    LinhasExportadas out;
    if (!linhas.isEmpty()) out.cabecalho = linhas[0].split(QLatin1Char(';'));
    if (linhas.size() > 1) out.primeira = linhas[1].split(QLatin1Char(';'));
    return out;
}

LinhasExportadas ExportaXlsx(report::Report& rep) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.xlsx"));
    rep.exportXlsx(arquivo);
    const excel::Workbook wb = excel::readWorkbook(arquivo);
    LinhasExportadas out;
    if (wb.sheetCount() == 0) return out;
    const excel::Worksheet& s = wb.sheet(0);
    for (int c = 1; c <= s.lastColumn(); ++c) {
        out.cabecalho << s.text(1, c);
        out.primeira << s.text(2, c);
    }
    return out;
}

void ConfereExportacao(report::Report& rep, const QString& dataset, const QStringList& primeira) {
    const QStringList titulos = report::headingsOf(rep.columns(dataset));
    ASSERT_FALSE(titulos.isEmpty()) << "the report declares no columns for " << dataset.toStdString();
    const LinhasExportadas csv = ExportaCsv(rep);
    EXPECT_EQ(csv.cabecalho, titulos);
    EXPECT_EQ(csv.primeira, primeira);
    const LinhasExportadas xlsx = ExportaXlsx(rep);
    EXPECT_EQ(xlsx.cabecalho, titulos);
    ASSERT_FALSE(xlsx.primeira.isEmpty());
    EXPECT_EQ(xlsx.primeira.size(), titulos.size());
    EXPECT_EQ(xlsx.primeira.first(), primeira.value(0));
}
