#pragma once
// The two forms of the legacy single-bank (Bradesco) boletos of a company:
// its remittance file and the processing of the bank's return files.
#include "core/ufrmSimples.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmBoletoBradesco_GerarArqRemessa : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmBoletoBradesco_GerarArqRemessa(QWidget* parent = nullptr);

    QComboBox* cmbEmpresa;
    QLabel* lblTitulo;
    QProgressBar* pgbProgresso;
    QPushButton* btnGerarArquivo;
    int idEmpresa = 0;    // the current company
    int qtdPendentes = 0; // its pending records, as the combo shows

    void MontaEmpresas();
    void cmbEmpresaChange();
    void btnGerarArquivoClick();

protected:
    void FormShow() override;
};

class TfrmBoletoBradesco_ProcessarArqRetorno : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmBoletoBradesco_ProcessarArqRetorno(QWidget* parent = nullptr);

    QComboBox* cmbEmpresa;
    QLineEdit* edtDiretorioArquivos;
    QProgressBar* pgbProgresso;
    QPushButton* btnProcessar;

    void cmbEmpresaChange();
    void btnProcessarClick();

protected:
    void FormShow() override;
};

namespace BoletoBradescoLegado {
// The folder of the company for the files of `remessa` (else return), made
// when missing and the user agrees; empty after the messages when there is none.
QString Pasta(int idEmpresa, bool remessa);
} // namespace BoletoBradescoLegado
