#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// Permission groups: the operations a group grants and its members are
// assigned in their own windows.
class TfrmCadGrupoOperacoes : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadGrupoOperacoes(QWidget* parent = nullptr);

    QLineEdit* edtNmGrupo;
    QLineEdit* edtDsGrupo;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

protected:
    void FormClose(QCloseEvent* e) override;
};
