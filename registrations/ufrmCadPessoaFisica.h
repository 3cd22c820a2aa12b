#pragma once
#include "CascataEndereco.h"
#include "ufrmCadPessoa.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TFloatEdt;

// Natural persons: the shops' customers, the guarantors of a sale and the
// people later made users. Other forms pick a person here (pick mode) and read
// the chosen row of QRY by column name.
class TfrmCadPessoaFisica : public TfrmCadPessoa {
    Q_OBJECT
public:
    explicit TfrmCadPessoaFisica(QWidget* parent = nullptr);
    ~TfrmCadPessoaFisica() override;

    db::Query* qryDados; // lookups and checks

    QLineEdit* edtNome;
    QLineEdit* edtApelido;
    QLineEdit* medtNascimento;
    QLineEdit* medtCPF;
    QLineEdit* edtRG;
    QComboBox* cmbSexo; // "MASCULINO" (0), "FEMININO" (1)
    QComboBox* cmbEstadoCivil;
    QComboBox* cmbProfissao;
    QComboBox* cmbEstado; // birth state
    QComboBox* cmbCidade; // birth city
    QLineEdit* edtEmail;
    QLineEdit* medtCelular1;
    QLineEdit* medtCelular2;
    QLineEdit* medtTelefoneFixo;
    QLineEdit* edtPai;
    QLineEdit* edtMae;
    QLineEdit* edtEmpresa;
    QLineEdit* medtTelefoneComercial;
    TFloatEdt* fedtRemuneracao;
    QLabel* lblSPC;
    QComboBox* cmbSPC; // "NÃO" (0), "SIM" (1)
    QComboBox* cmbTipoContribuinte;
    QComboBox* cmbEstadoL; // residence
    QComboBox* cmbCidadeL;
    QComboBox* cmbBairro;
    QComboBox* cmbLogradouro;
    QLineEdit* medtCEP;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QToolButton* SpeedButton1; // new district
    QToolButton* SpeedButton2; // new street
    QToolButton* SpeedButton3; // new occupation
    QToolButton* SpeedButton4; // postal-code look-up

    // The residence address; its Logradouro maps the listed streets to their CEP.
    std::unique_ptr<TCascataEndereco> Endereco;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetFields() override;
    void Foco() override;

    void MontaEstado(int idEstado, QComboBox* cmb);
    void MontaCidade(int idCidade, QComboBox* cmbM, QComboBox* cmbE);
    void MontaBairro(int idBairro);
    void MontaLogradouro(int idLogradouro);
    void MontaEstadoCivil();
    void MontaProfissao(int idProfissao);
    void MontaTipoContribuinteICMS(int idTipoContribuinte);

    void tbtGravaClick() override;
    void tbtIncluiClick() override;
    void cmbEstadoChange();
    void SpeedButton3Click();

protected:
    void FormShow() override;

private:
    void montaTela();
    void parametros(db::StoredProc& sp) override;
    // Whether another natural person already has this CPF (the person being
    // altered excluded).
};
