#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;
class RadioGroup;

// The kinds of compliment and complaint the call centre records on a sale:
// a negative type makes its feedback a complaint everywhere.
class TfrmCadTipoFeedback : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadTipoFeedback(QWidget* parent = nullptr);

    QLineEdit* edtDescricao; // "Descrição:"
    RadioGroup* rgTipo;      // "Tipo de Feedback:": "Positivo" (0), "Negativo" (1)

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
