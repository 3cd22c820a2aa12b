#pragma once
#include "core/ufrmCad_SP.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

// Job functions and how their holders earn awards.
class TfrmCadFuncao : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadFuncao(QWidget* parent = nullptr);

    QLineEdit* edtFuncao;
    QPlainTextEdit* mmoDescricao;
    QGroupBox* rgTipoComissao; // "Por Venda" (0), "Por Loja" (1)
    QButtonGroup* rgTipoComissaoItens;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
