#pragma once
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class TButtonedEdit;
class TIntegerEdt;
namespace db {
class Query;
}

// The system-wide fiscal integration properties: where the fiscal-document
// manager's local agent and cloud service answer, and the software house
// named in the documents. One row; the window keeps its key once it has one,
// so every "OK" after the first writes the same row.
class TfrmPropriedadesSistema : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmPropriedadesSistema(QWidget* parent = nullptr);
    ~TfrmPropriedadesSistema() override;

    int ChaveID = 0;
    int idSoftwareHouse = 0;

    QTabWidget* pgc;
    QLineEdit* edtNeverStop;
    TIntegerEdt* iedtPortaNS;
    QLineEdit* edtManagerSaaS;
    TIntegerEdt* iedtPortaMS;
    TButtonedEdit* bedtNomeFantasia;
    QLineEdit* edtRazaoSocial;
    QLineEdit* medtCNPJ;
    QLineEdit* medtCelular1;
    QLineEdit* medtCelular2;
    QLineEdit* medtTelefoneFixo;
    QLineEdit* edtEmail;
    QLineEdit* edtIE;
    QLineEdit* edtIM;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    // Loads the legal person `id` as the software house; an unknown id changes nothing.
    void CarregaEmpresa(int id);
    void btnOKClick();
    void bedtNomeFantasiaRightButtonClick();

protected:
    void FormShow() override;

private:
    db::Query* qry;
};
