#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"

class QPushButton;
class QDateEdit;

// What the agreements of delinquent debts brought in during a period, per
// agreement, for the award of the employees who made them: an Excel workbook.
class TfrmimpPremiacaoRecuperacaoAcordo : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmimpPremiacaoRecuperacaoAcordo(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    TListaFiltro* clbLojas;
    TListaFiltro* clbVendedor;
    TListaFiltro* clbStatuAcordo;
    QPushButton* btnVisualizar;
    db::Query* qryRelatorio;

    // The ticked statuses, employees and stores as id lists ("1, 2").
    QString idStatus;
    QString idVendedor;
    QString idLoja;
    TPeriodo Periodo;
    excel::Workbook Excel;

    // Reads the filters and runs the query; false after the message.
    bool Prepara();
    // The "PREMIAÇÃO ACORDOS" sheet of the rows found.
    void MontaExcel();
    void btnVisualizarClick();

protected:
    void FormShow() override;
};
