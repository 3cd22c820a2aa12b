#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Back-office corrections of a sale's payment lines: the registration date
// or the first due date of the checked lines, as one audited batch.
class TfrmAlterarFormaPagamento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlterarFormaPagamento(QWidget* parent = nullptr);

    QLineEdit* edtCodigo;
    QLineEdit* edtTipo;
    QLineEdit* edtDataVenda;
    QLineEdit* edtNome;
    QTreeWidget* lsvFaturas;
    QCheckBox* chkMarca;
    QLineEdit* medtNovoRegistro;
    QPushButton* btnAlteraRegistro;
    QLineEdit* medtNovoVencimento;
    QPushButton* btnAlteraVencimento;

    void MontaPagamentos();
    void chkMarcaClick();
    void btnAlteraRegistroClick();
    void btnAlteraVencimentoClick();

private:
    void Altera(bool registro, QLineEdit* medt, const QString& pergunta);
};
