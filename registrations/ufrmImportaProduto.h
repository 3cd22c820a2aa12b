#pragma once
#include "ufrmImportacao.h"

class QCheckBox;
class QComboBox;
class QToolButton;

// Loads the old system's product list into the catalogue under one group,
// or with "Atualizar" brings the references of registered products up to
// date. Each line stands alone; rejected lines go to the log with their cut
// marks, under the header, so the log can be corrected and imported again.
class TfrmImportaProduto : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaProduto(QWidget* parent = nullptr);

    QComboBox* cmbGrupo;
    QToolButton* btnGrupo; // picks the group in the group registration
    QCheckBox* chkAtualizar;

    void Button1Click();

protected:
    void FormShow() override;

private:
    void MontaGrupos();
};
