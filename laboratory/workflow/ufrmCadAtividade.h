#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;
class QPlainTextEdit;
class TIntegerEdt;

// The kinds of laboratory work, each with its expected duration in days.
class TfrmCadAtividade : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadAtividade(QWidget* parent = nullptr);

    QLineEdit* edtNome;
    QPlainTextEdit* mmoDescricao;
    TIntegerEdt* iedtDias;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
