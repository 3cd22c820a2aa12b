#include "ExportacaoRelatorio.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Format.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A field as a spreadsheet shows it: the apostrophe that keeps "=", "+", "-" or
// "@" from being run as a formula is not part of the text.
QString Mostrado(const QString& campo) {
    if (campo.size() > 1 && campo.front() == QLatin1Char('\'') &&
        QStringLiteral("=+-@\t\r").contains(campo[1]))
        return campo.mid(1);
    return campo;
}

// Records of a CSV as the report writes it: ';' between fields, CR LF between
// records, a field with either of them or a quote quoted, quotes doubled.
QList<QStringList> LeCsv(const QString& texto) {
    QList<QStringList> linhas;
    QStringList campos;
    QString campo;
    bool aspas = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (aspas) {
            if (c == QLatin1Char('"') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
        } else if (c == QLatin1Char(';')) {
            campos << Mostrado(campo);
            campo.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < texto.size() &&
                   texto[i + 1] == QLatin1Char('\n')) {
            campos << Mostrado(campo);
            linhas << campos;
            campos.clear();
            campo.clear();
            ++i;
        } else {
            campo += c;
        }
    }
    if (!campo.isEmpty() || !campos.isEmpty()) linhas << (campos << Mostrado(campo));
    return linhas;
}

// A record of `fonte` as the declared columns write it.
QStringList Registro(const report::DataSource& fonte, const report::Columns& colunas, int linha) {
    QStringList out;
    for (const report::Column& c : colunas) {
        const report::Value v =
                report::columnValue(c, fonte.value(linha, fonte.columnIndex(c.field)));
        out << report::format::display(v, report::columnFormat(c));
    }
    return out;
}

} // namespace

LinhasExportadas ExportaCsv(report::Report& rep) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.csv"));
    rep.exportCsv(arquivo);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bruto = f.readAll();
    if (bruto.startsWith("\xEF\xBB\xBF")) bruto = bruto.mid(3);
    const QList<QStringList> linhas = LeCsv(QString::fromUtf8(bruto));
    LinhasExportadas out;
    if (!linhas.isEmpty()) out.cabecalho = linhas[0];
    if (linhas.size() > 1) out.primeira = linhas[1];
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
    // The sheet is as wide as its widest dataset: the heading row ends at its last heading.
    while (!out.cabecalho.isEmpty() && out.cabecalho.last().isEmpty()) out.cabecalho.removeLast();
    return out;
}

void ConfereExportacao(report::Report& rep, const QString& dataset, const QStringList& primeira) {
    const QStringList titulos = report::headingsOf(rep.columns(dataset));
    ASSERT_FALSE(titulos.isEmpty())
            << "the report declares no columns for " << dataset.toStdString();
    const LinhasExportadas csv = ExportaCsv(rep);
    EXPECT_EQ(csv.cabecalho, titulos);
    EXPECT_EQ(csv.primeira, primeira);
    const LinhasExportadas xlsx = ExportaXlsx(rep);
    EXPECT_EQ(xlsx.cabecalho, titulos);
    ASSERT_FALSE(xlsx.primeira.isEmpty());
    EXPECT_EQ(xlsx.primeira.size(), titulos.size());
    EXPECT_EQ(xlsx.primeira.first(), primeira.value(0));
}

void ConfereExportacaoDeclarada(report::Report& rep) {
    QStringList declarados;
    for (const QString& nome : rep.datasetNames())
        if (!rep.columns(nome).isEmpty()) declarados << nome;
    ASSERT_FALSE(declarados.isEmpty())
            << "the report \"" << rep.name().toStdString()
            << "\" declares no columns: its CSV and workbook would be the page's texts";
    const LinhasExportadas csv = ExportaCsv(rep);
    if (csv.cabecalho.isEmpty()) return; // nothing printed: the page says so, the exports are empty
    QString dataset;
    for (const QString& nome : declarados)
        if (report::headingsOf(rep.columns(nome)) == csv.cabecalho) dataset = nome;
    ASSERT_FALSE(dataset.isEmpty()) << "the CSV heads with columns no dataset declares: "
                                    << csv.cabecalho.join(QLatin1Char('|')).toStdString();
    const report::Columns colunas = rep.columns(dataset);
    const std::shared_ptr<report::DataSource> fonte = rep.dataset(dataset);
    ASSERT_TRUE(fonte);
    bool achou = false;
    for (int r = 0; r < fonte->rowCount() && !achou; ++r)
        achou = Registro(*fonte, colunas, r) == csv.primeira;
    EXPECT_TRUE(achou) << "the CSV's first row is no record of " << dataset.toStdString() << ": "
                       << csv.primeira.join(QLatin1Char('|')).toStdString();

    const LinhasExportadas xlsx = ExportaXlsx(rep);
    EXPECT_EQ(xlsx.cabecalho, csv.cabecalho) << "the workbook and the CSV head alike";
    // Text cells read back as written; numbers and dates keep their place.
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const QString esperado = csv.primeira.value(i);
        const QString lido = xlsx.primeira.value(i);
        if (colunas[i].kind == report::ColumnKind::Text)
            EXPECT_EQ(lido, esperado) << colunas[i].heading.toStdString();
        else
            EXPECT_EQ(lido.isEmpty(), esperado.isEmpty()) << colunas[i].heading.toStdString();
    }
}
