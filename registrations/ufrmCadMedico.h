#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLineEdit;

// Prescribers (doctors) named on lens orders: a natural person with a CRM, a
// CBOO or both. The person's data are written with the prescriber's.
class TfrmCadMedico : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadMedico(QWidget* parent = nullptr);

    int idPessoa = 0;     // the prescriber's person
    db::Query* qryPessoa; // duplicate checks

    QLineEdit* edtPessoa;
    QComboBox* cmbGenero; // "MASCULINO" (0), "FEMININO" (1)
    QLineEdit* edtCPF;
    QLineEdit* edtCRM;
    QLineEdit* edtCBOO;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelFixo;
    QLineEdit* EdtDsEmail;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbtGravaClick() override;

private:
    void parametros(db::StoredProc& sp);
    // Whether another prescriber already has this CRM / CBOO (the one being altered excluded).
    bool ExisteCRM(const QString& crm);
    bool ExisteCBOO(const QString& cboo);
    bool Existe(const QString& coluna, const QString& valor);
};
