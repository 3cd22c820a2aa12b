#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// Card networks (acquirers): a name and the acquirer's code. The terminal
// registration opens it in pick mode to choose or create one.
class TfrmCadRede : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadRede(QWidget* parent = nullptr);

    QLineEdit* edtNmRede; // "Nome da Administradora"
    QLineEdit* edtCdRede; // "Código"

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
