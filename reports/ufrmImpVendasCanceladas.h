#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QComboBox;
class QPushButton;

// The cancelled sales (statuses 3 and 4) of a period by store and unit.
class TfrmImpVendasCanceladas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpVendasCanceladas(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QComboBox* cmbLoja;
    QPushButton* btnGerarResumo;
    db::Query* qryRelatorio;

    static const report::Columns Colunas;
    TPeriodo Periodo;
    report::Report frxReport;

    bool Prepara();
    void btnGerarResumoClick();

protected:
    void FormShow() override;
};
