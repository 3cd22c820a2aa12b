#pragma once
#include "CascataEndereco.h"
#include "ufrmCadPessoa.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;

// Legal persons: company customers, the companies behind the shops and the
// company parameters, and the companies that become suppliers.
class TfrmCadPessoaJuridica : public TfrmCadPessoa {
    Q_OBJECT
    Q_PROPERTY(bool flLoja MEMBER flLoja)
public:
    explicit TfrmCadPessoaJuridica(QWidget* parent = nullptr);
    ~TfrmCadPessoaJuridica() override;

    // Set by the shop and company-parameter forms; the form does not consult it.
    bool flLoja = false;
    db::Query* qryDados; // lookups and checks

    QLineEdit* EdtNmFantasia;
    QLineEdit* EdtNmRazaoSocial;
    QLineEdit* EdtcdCNPJ;
    QLineEdit* edtIE;
    QLineEdit* edtIM;
    QComboBox* cmbCRT;
    QComboBox* cmbTipoContribuinte;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelF;
    QLineEdit* EdtDsEmail;
    QComboBox* cmbEstadoL;
    QComboBox* cmbCidadeL;
    QComboBox* cmbBairro;
    QComboBox* cmbLogradouro;
    QLineEdit* medtCEP;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QToolButton* SpeedButton1; // new district
    QToolButton* SpeedButton2; // new street

    // The address; its Logradouro maps the listed streets to their CEP.
    std::unique_ptr<TCascataEndereco> Endereco;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetFields() override;
    void Foco() override;

    void MontaCRT(int idCRT);
    void MontaEstado(int idEstado);
    void MontaCidade(int idCidade);
    void MontaBairro(int idBairro);
    void MontaLogradouro(int idLogradouro);
    void MontaTipoContribuinteICMS(int idTipoContribuinte);

    void tbtGravaClick() override;
    void tbsDadosShow() override;

private:
    void montaTela();
    void parametros(db::StoredProc& sp) override;
    // Whether another legal person already has this CNPJ (the one being altered excluded).
};
