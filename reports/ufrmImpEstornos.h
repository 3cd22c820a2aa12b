#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QComboBox;
class QPushButton;

// The payment reversals of a period, one row per reversed instalment.
class TfrmImpEstornos : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpEstornos(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QComboBox* cbbRegiao;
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
