/*
 * Declares the form that maintains waiver reasons, two edits plus the TfrmCad_SP overrides that
 * move their text to and from the database.
 */
#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;
class QPlainTextEdit;

// The reasons a waiver request may cite.
class TfrmCadMotivoDispensa : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadMotivoDispensa(QWidget* parent = nullptr);

    QLineEdit* edtMotivo;
    QPlainTextEdit* mmoDescricao;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
