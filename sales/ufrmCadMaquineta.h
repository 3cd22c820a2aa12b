#pragma once
#include "core/ufrmCad_SP.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// The card terminals of the shops: each of one network, with the codes the
// checkout sends for it (establishment, serial). The network is picked from,
// or created in, the network registration.
class TfrmCadMaquineta : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadMaquineta(QWidget* parent = nullptr);

    QCheckBox* chkSomenteAtivos; // list: "Somente Ativos"
    QComboBox* cmbRede;
    QToolButton* btnRede;
    QComboBox* cmbLoja;
    QLineEdit* edtCdMaquineta;
    QLineEdit* edtSerialPOS;
    QLineEdit* edtCdEstabelecimento;
    QCheckBox* chkDesativada;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;
    void tbtIncluiClick() override;

    void MontaRede(int idRede);
    void MontaLoja(int idLoja);
    void btnRedeClick();

private:
    void parametros(db::StoredProc& sp);
};
