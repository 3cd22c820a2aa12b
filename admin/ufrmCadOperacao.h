#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// Operations: one permission each, with a code drawn from a sequence that
// never changes once the operation is saved.
class TfrmCadOperacao : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadOperacao(QWidget* parent = nullptr);

    QLineEdit* edtCdOperacao; // read-only
    QLineEdit* edtNmOperacao;
    QLineEdit* edtDsOperacao;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    void tbtIncluiClick() override;

protected:
    void FormClose(QCloseEvent* e) override;
};
