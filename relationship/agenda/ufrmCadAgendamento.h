#pragma once
#include "LogradouroCEP.h"
#include "core/ufrmSimples.h"
#include "platform/net/NetOptions.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TButtonedEdit;
namespace db {
class Query;
}

// Books a customer on a service day (idAgendamento 0) or edits a booking.
// The customer needs no registration; the address is found by CEP. mrOk means
// the booking was saved.
class TfrmCadAgendamento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCadAgendamento(QWidget* parent = nullptr);

    int idAgenda = 0;
    int idAgendamento = 0;
    int idFuncionario = 0;
    TLogradouro Endereco;
    // How the postal-code service is reached.
    net::Options OpcoesConsulta;

    QLineEdit* edtLocal;
    TButtonedEdit* bedtVendedorZorvi;
    QLineEdit* edtNome;
    QComboBox* cmbGenero;
    QLineEdit* EdtDtNascimento;
    QLineEdit* edtCPF;
    QLineEdit* edtRG;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelFixo;
    QLineEdit* EdtDsEmail;
    QLineEdit* edtFavorecido;
    QLineEdit* edtApelido;
    QLineEdit* edtContratoZorvi;
    QLineEdit* medtCEP;
    QToolButton* spbCEP;
    QLineEdit* edtCidade;
    QComboBox* cmbBairro;
    QComboBox* cmbLogradouro;
    QToolButton* spbLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QPushButton* Button1; // "Gravar"
    QPushButton* Button2; // "Cancelar"

    void bedtVendedorZorviRightButtonClick();
    void medtCEPChange();
    void spbCEPClick();
    void cmbBairroChange();
    void spbLogradouroClick();
    void Button1Click();

protected:
    void FormShow() override;

private:
    void CarregaAgendamento();
    void PreencheEndereco(const TLogradouro& h);
    void MontaBairro(int idBairro);
    void MontaLogradouro(int idLogradouro);
    void TravaEndereco(bool bairro, bool logradouro);
    // The eight checks, in order; false after the first that fails.
    bool Valida();
    void Grava();
    QString CEP() const;

    db::Query* qry;
};
