#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Report.h"

class QPushButton;

// The customers who bought or received a duplicata in a period, with
// document, phones and address; previewed or written to a sheet.
class TfrmImpClientesAtivos : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpClientesAtivos(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbCidades;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QPushButton* btnVisualizar;
    QPushButton* btnExcel;
    db::Query* qryRelatorio;

    static const report::Columns Colunas;
    TPeriodo Periodo;
    QString Lojas;
    report::Report frxReport;
    excel::Workbook Excel;

    bool Prepara();
    void btnVisualizarClick();
    void btnExcelClick();
    void MontaExcel();

protected:
    void FormShow() override;
};
