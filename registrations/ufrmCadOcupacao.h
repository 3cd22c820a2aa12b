/*
 * Declares the registration form for occupations, a stored-procedure form whose overrides supply
 * the list query, grid columns, procedure parameters and field loading around one text field.
 */
#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// The occupations a customer's occupation is chosen from.
class TfrmCadOcupacao : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadOcupacao(QWidget* parent = nullptr);

    QLineEdit* edtOcupacao;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
