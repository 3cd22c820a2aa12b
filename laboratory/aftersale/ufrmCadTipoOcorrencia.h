#pragma once
#include "core/ufrmCad_SP.h"

class QCheckBox;
class QLineEdit;

// Occurrence types. Those marked as generating a warranty request are the
// ones a warranty request offers; the others, the occurrence registration.
class TfrmCadTipoOcorrencia : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadTipoOcorrencia(QWidget* parent = nullptr);

    QLineEdit* edtTipoOcorrencia;
    QCheckBox* chkGeraSolicitacaoGarantia;
    QCheckBox* chkDesativada;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;
};
