#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QComboBox;
class QPushButton;

// The book of prescriptions: every lens order of a period whose prescriber
// has a CRM, with patient, frame, lens and both eyes' prescription.
class TfrmListagemDeDioptrias : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmListagemDeDioptrias(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QComboBox* cmbLoja;
    QComboBox* cmbMedico;
    QPushButton* btnVisualizar;
    db::Query* qrySolicitacao;

    static const report::Columns Colunas;
    report::Report frxReport;

    bool Prepara();
    void MontaRelatorio(const TPeriodo& periodo);
    void btnVisualizarClick();

protected:
    void FormShow() override;
};
