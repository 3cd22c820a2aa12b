#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QPushButton;

// The payment reversals of a period, one row per reversed instalment.
class TfrmImpEstornos : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpEstornos(QWidget* parent = nullptr);

    QComboBox* cbbRegiao;
    QComboBox* cmbLoja;
    QPushButton* btnGerarResumo;
    db::Query* qryRelatorio;

    static const report::Columns Colunas;
    TPeriodo Periodo;

    bool Prepara() override;
};
