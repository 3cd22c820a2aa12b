#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TAbaLinhas;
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

    TAbaLinhas* tbsAliquota; // the rates, written as they are added or removed
    QComboBox* cmbUF;
    QComboBox* cmbOrigem;
    TFloatEdt* fedtAliqICMS;
    QPushButton* btnAdicionar; // the page's
    QTreeWidget* lsvAliq;      // the page's list: Del removes the selected rate

    db::Query* qryDados;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetFields() override;
    void RetornaDados() override;
    void Foco() override;
    bool ValidaGravacao() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
};
