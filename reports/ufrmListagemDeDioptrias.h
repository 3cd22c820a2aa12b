#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;

// The book of prescriptions: every lens order of a period whose prescriber
// has a CRM, with patient, frame, lens and both eyes' prescription.
class TfrmListagemDeDioptrias : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmListagemDeDioptrias(QWidget* parent = nullptr);

    QComboBox* cmbLoja;
    QComboBox* cmbMedico;
    db::Query* qrySolicitacao;

    static const report::Columns Colunas;

    bool Prepara() override;
    void MontaRelatorio(const TPeriodo& periodo);

protected:
    void FormShow() override;
};
