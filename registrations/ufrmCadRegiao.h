/*
 * Declares the registration window for regions: one name box on top of TfrmCad_SP, with overrides
 * that supply its query, columns, procedure parameters, key and fields.
 */
#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// Regions that group the shops.
class TfrmCadRegiao : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadRegiao(QWidget* parent = nullptr);

    QLineEdit* EdtNmRegional;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
};
