#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLineEdit;

// The types that classify financial entries and put them on the money-in or
// the money-out side of the cash report.
class TfrmCadTipoMovimentoFinanceiro : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadTipoMovimentoFinanceiro(QWidget* parent = nullptr);

    QLineEdit* edtDescricao;
    QComboBox* cmbTipo; // "SAÍDA" (0), "ENTRADA" (1): the index is flEntrada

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
