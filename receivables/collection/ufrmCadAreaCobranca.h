#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TButtonedEdit;

// Collection areas: a name, the responsible employee, whether the call
// centre works it, and the stores it covers, saved together as one action.
class TfrmCadAreaCobranca : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadAreaCobranca(QWidget* parent = nullptr);

    int idResponsavel = 0;

    QLineEdit* edtIdentificacao;
    TButtonedEdit* bedtResponsavel;
    QCheckBox* chkCall;
    QComboBox* cbbLoja;
    QPushButton* btnAdicionarCondutor;
    QTreeWidget* lsvCidades;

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
    bool GravaDetalhes() override;

    void tbtIncluiClick() override;
    void bedtResponsavelRightButtonClick();
    void btnAdicionarCondutorClick();
    void RemoveLoja();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaLojas();
};
