#pragma once
#include "CascataEndereco.h"
#include "core/ufrmCad_SP.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// Partner agreements (convênios): a name, contacts, an address and notes.
class TfrmCadConvenio : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadConvenio(QWidget* parent = nullptr);
    ~TfrmCadConvenio() override;

    db::Query* qryDados; // lookups

    QLineEdit* edtDescricao;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelFixo;
    QLineEdit* EdtDsEmail;
    QLineEdit* edtSite;
    QPlainTextEdit* mmoObservacao;
    QComboBox* cmbEstado;
    QComboBox* cmbCidade;
    QComboBox* cmbBairro;
    QComboBox* cmbLogradouro;
    QLineEdit* medtCEP;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QToolButton* SpeedButton1; // new district
    QToolButton* SpeedButton2; // new street
    QToolButton* SpeedButton4; // postal-code look-up

    // The address; its Logradouro maps the listed streets to their CEP.
    std::unique_ptr<TCascataEndereco> Endereco;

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

private:
    void parametros(db::StoredProc& sp);
};
