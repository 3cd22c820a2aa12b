#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLineEdit;

// Service points: a code given by the database, a name, a head shop and
// optionally a branch of the corporate registry.
class TfrmCadUnidade : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadUnidade(QWidget* parent = nullptr);

    QLineEdit* edtCodUnidade;
    QLineEdit* edtUnidade;
    QComboBox* cmbLoja;
    QComboBox* cmbFilial;
    db::Query* qryLojas;
    db::Query* qryFiliais; // on the corporate connection

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void tbtGravaClick() override;
};
