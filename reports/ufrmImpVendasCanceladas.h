#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QPushButton;

// The cancelled sales (statuses 3 and 4) of a period by store and unit.
class TfrmImpVendasCanceladas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpVendasCanceladas(QWidget* parent = nullptr);

    QComboBox* cmbLoja;
    QPushButton* btnGerarResumo;
    db::Query* qryRelatorio;

    static const report::Columns Colunas;
    TPeriodo Periodo;

    bool Prepara() override;
};
