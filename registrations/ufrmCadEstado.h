#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFloatEdt;

// States: only their ICMS rate changes. A detail tab keeps the interstate
// rates from the state shown to each destination, per origin of goods.
class TfrmCadEstado : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadEstado(QWidget* parent = nullptr);

    QLineEdit* EdtSgEstado;
    QLineEdit* EdtNmEstado;
    TFloatEdt* edtICMSEstado;

    QWidget* tbsAliquota;
    QComboBox* cmbUF;
    QComboBox* cmbOrigem;
    TFloatEdt* fedtAliqICMS;
    QPushButton* btnAdicionar;
    QTreeWidget* lsvAliq;

    db::Query* qryDados;
    db::StoredProc SPIfisAliquotaICMS;
    db::StoredProc SPDfisAliquotaICMS;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetFields() override;
    void Foco() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtGravaClick() override;
    void btnAdicionarClick();
    // The Delete key on the rate list removes the selected rate.
    void lsvAliqKeyDown(QKeyEvent* e);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void MontaAliquotas();
};
