#pragma once
// The skeleton of a report form. Every report asks the same way (the filter
// panel, "Visualizar", often "Excel") and answers the same way (check, read,
// bind, declare the columns, then preview or write the sheet), so a report
// form only builds its panel and fills Prepara: the preview, the workbook and
// the preview's CSV then show the same declared columns, and a message that
// stops Prepara stops every output alike.
#include "FiltroRelatorio.h"
#include "ufrmSimples.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Report.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPushButton;

class TfrmRelatorio : public TfrmSimples {
    Q_OBJECT
public:
    // The panel's store lists come from Fonte; it is fixed per form.
    explicit TfrmRelatorio(TFonteLojas Fonte, QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    // Null until the form creates them (CriaVisualizar, CriaExcel).
    QPushButton* btnVisualizar = nullptr;
    QPushButton* btnExcel = nullptr;
    report::Report frxReport;
    // The layout previewed and the variables it is given; Prepara may set
    // either when they depend on what was asked.
    QString ArquivoRelatorio;
    QList<QPair<QString, QString>> Variaveis;
    // The workbook of the last "Excel".
    excel::Workbook Excel;

    // Checks what was asked, reads the panel once, opens and binds the
    // datasets and declares their columns. False when a message stopped it:
    // then nothing is shown or written.
    virtual bool Prepara() = 0;

    void btnVisualizarClick();
    void btnExcelClick();

    // The "Excel" workbook from what Prepara bound. The default is one sheet
    // of the declared columns: the common heading (TituloPlanilha, one line
    // per FiltrosPlanilha), the headings and one row per record, then
    // RodapePlanilha. A report whose sheet is not that table writes its
    // own here.
    virtual void MontaExcel();

protected:
    // The buttons are created where the form lays them out, so the focus
    // still moves through the form in the order it always did. The names and
    // captions are the ones the form has always shown.
    QPushButton* CriaVisualizar(const QString& Nome = QStringLiteral("btnVisualizar"),
                                const QString& Texto = QStringLiteral("Visualizar"));
    QPushButton* CriaExcel(const QString& Nome = QStringLiteral("btnExcel"),
                           const QString& Texto = QStringLiteral("Excel"));

    void FormShow() override;
    // After the layout is loaded, before the preview: a report that prints
    // only some of its pages, by what was asked, hides the others here.
    virtual void EscolhePaginas();
    // Below the rows of the default sheet (totals); Linha is the row after
    // the last record.
    virtual void RodapePlanilha(excel::Worksheet& planilha, int Linha);

    // The default sheet (of the first dataset with declared columns): its tab
    // name, heading, filter lines and the row of its column headings (0:
    // after the filter lines and one blank row); NomeExcel names the file the
    // user opens.
    QString AbaPlanilha;
    QString TituloPlanilha;
    QStringList FiltrosPlanilha;
    int LinhaColunas = 0;
    QString NomeExcel = QStringLiteral("Planilha");
};
