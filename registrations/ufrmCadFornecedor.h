#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLineEdit;
class TButtonedEdit;
class TIntegerEdt;

// Suppliers: a supplier code linked to one legal person, whose data the form
// shows read-only. Choosing the legal person is the only edit it allows.
class TfrmCadFornecedor : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadFornecedor(QWidget* parent = nullptr);

    int idPessoa = 0;      // the legal person shown; 0 when none
    db::Query* qryDados;   // lookups and checks
    db::Query* qryDadosPJ; // the legal person

    TIntegerEdt* iedtCodigo;
    TButtonedEdit* EdtNmFantasia;
    QLineEdit* EdtNmRazaoSocial;
    QLineEdit* EdtcdCNPJ;
    QLineEdit* EdtDsEmail;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelF;
    QLineEdit* edtIE;
    QLineEdit* edtIM;
    QComboBox* cmbCRT;
    QComboBox* cmbIEDest;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbtGravaClick() override;
    void tbtIncluiClick() override;
    void EdtNmFantasiaRightButtonClick();
    void EdtcdCNPJExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregaPessoaJuridica(int id);
    void MontaCRT(int idCRT);
    void MontaIEDest(int idIndIEDest);
    void AvisaCNPJExistente(const QString& cnpj);
    // Whether another supplier is already linked to the legal person shown.
    // The supplier being altered, while its update runs (see SetUpdate).
    int m_chaveAnterior = 0;
};
