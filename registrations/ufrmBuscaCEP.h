#pragma once
#include "ConsultaCEP.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

class QLineEdit;
class QPushButton;

// Looks a CEP up in the postal-code service, shows the address, and on
// Confirmar finds it in the address registry (registering a missing street).
// The caller reads idEstado, idCidade, idBairro and idLogradouro, the text of
// medtCEP and of edtComplemento after mrOk.
class TfrmBuscaCEP : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmBuscaCEP(QWidget* parent = nullptr);

    QLineEdit* medtCEP;
    QLineEdit* edtLogradouro;
    QLineEdit* edtBairro;
    QLineEdit* edtMunicipio;
    QLineEdit* edtUF;
    QLineEdit* edtComplemento;
    QPushButton* Button1; // "Consultar CEP"
    QPushButton* Button2; // "Confirmar"
    QPushButton* Button3; // "Cancelar"
    db::Query* qryDados;
    db::StoredProc spiLogradouro;

    QString cdCEP;
    int cdIBGE = 0; // the municipality code the service gave, 0 when none
    int idEstado = 0;
    int idCidade = 0;
    int idBairro = 0;
    int idLogradouro = 0;

    // How the service is reached (time-outs, trusted authorities).
    net::Options OpcoesConsulta;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void medtCEPChange();

private:
    // The registry keys of the address shown, when the registry has it.
    void LocalizaEndereco();
    void CadastraLogradouro();
};
