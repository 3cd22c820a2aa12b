/*
 * Drives a report form's two outputs from its buttons. Each click runs Prepara again and stops if
 * it returns false; the preview then loads the layout into frxReport and shows it, while the sheet
 * is built from the datasets and columns held in that same frxReport. Derived forms adjust either
 * path through the virtual hooks.
 */
#include "ufrmRelatorio.h"
#include "Local.h"
#include "platform/db/Exception.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmRelatorio::TfrmRelatorio(TFonteLojas Fonte, QWidget* parent) : TfrmSimples(parent) {
    Filtro = new TFiltroRelatorio(Fonte, this);
}

QPushButton* TfrmRelatorio::CriaVisualizar(const QString& Nome, const QString& Texto) {
    btnVisualizar = new QPushButton(Texto, this);
    btnVisualizar->setObjectName(Nome);
    Liga(btnVisualizar, &QPushButton::clicked, &TfrmRelatorio::btnVisualizarClick);
    return btnVisualizar;
}

QPushButton* TfrmRelatorio::CriaExcel(const QString& Nome, const QString& Texto) {
    btnExcel = new QPushButton(Texto, this);
    btnExcel->setObjectName(Nome);
    Liga(btnExcel, &QPushButton::clicked, &TfrmRelatorio::btnExcelClick);
    return btnExcel;
}

// The constructor only creates the filter panel; Monta runs here, after the base class's own
// FormShow.
void TfrmRelatorio::FormShow() {
    TfrmSimples::FormShow();
    Filtro->Monta();
}

void TfrmRelatorio::btnVisualizarClick() {
    if (!Prepara()) return;
    TFiltroRelatorio::Carrega(frxReport, ArquivoRelatorio, Variaveis);
    EscolhePaginas();
    frxReport.showPreview();
}

void TfrmRelatorio::EscolhePaginas() {}

void TfrmRelatorio::btnExcelClick() {
    if (!Prepara()) return;
    MontaExcel();
    Local->MostraExcel(Excel, NomeExcel);
}

void TfrmRelatorio::MontaExcel() {
    QString nome;
    // The first dataset with columns wins; if none has any, nome stays empty and the check below
    // throws.
    for (const QString& d : frxReport.datasetNames())
        if (!frxReport.columns(d).isEmpty()) {
            nome = d;
            break;
        }
    const report::Columns colunas = frxReport.columns(nome);
    const std::shared_ptr<report::DataSource> dados = frxReport.dataset(nome);
    // A form that lists nothing it declared has a sheet of its own to write.
    if (nome.isEmpty() || colunas.isEmpty() || !dados)
        throw ivelo::Exception(u"%1: no declared dataset for the sheet"_s.arg(objectName()));
    // Starts a fresh workbook, so a second click does not add a sheet to the previous one.
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet(AbaPlanilha);
    TFiltroRelatorio::CabecalhoPlanilha(planilha, static_cast<int>(colunas.size()), TituloPlanilha,
                                        FiltrosPlanilha);
    // With LinhaColunas 0 and two filter lines, the headings go on row 3 + 2 = 5.
    const int cabecalho =
            LinhaColunas > 0 ? LinhaColunas : 3 + static_cast<int>(FiltrosPlanilha.size());
    const int linha = TFiltroRelatorio::LinhasPlanilha(planilha, cabecalho, colunas, *dados);
    RodapePlanilha(planilha, linha);
    // Runs last so the widths also take in the footer's cells.
    planilha.autoFitColumns();
}

void TfrmRelatorio::RodapePlanilha(excel::Worksheet&, int) {}
