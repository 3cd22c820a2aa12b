#pragma once
#include "ufrmCadClassificacao.h"

class QCheckBox;

// Product groups and what sales, lens orders and reports do with their products.
class TfrmCadGrupo : public TfrmCadClassificacao {
    Q_OBJECT
public:
    explicit TfrmCadGrupo(QWidget* parent = nullptr);
    QLineEdit* edtNmGrupo;
    QCheckBox* chkValorTabela;
    QCheckBox* chkSolicitaOS;
    QCheckBox* chkPar;
    QCheckBox* chkReceituario;

    void SetVisible() override;

protected:
    QString ColunasExtras() const override;
    void ParametrosExtras(db::StoredProc& sp) override;
    void CamposExtras() override;
};
