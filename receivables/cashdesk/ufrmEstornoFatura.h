#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TLabelClicavel;

// Reverses the posting of paid instalments of one sale or duplicata: the
// checked lines, with a justification, become open again as one action.
class TfrmEstornoFatura : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEstornoFatura(QWidget* parent = nullptr);

    bool flVenda = false;
    int idVendaDuplicata = 0;
    Currency vlTotal;

    QLineEdit* edtCodigo;
    QLineEdit* edtTipo;
    QLineEdit* edtDataVenda;
    QLineEdit* edtNome;
    QLineEdit* edtVendedor;
    QLineEdit* edtLoja;
    TLabelClicavel* Label6;
    QTreeWidget* lsvFaturas;
    QCheckBox* chkMarca;
    QLabel* Label5;
    QLabel* Label2;
    QPlainTextEdit* mmoMotivo;
    QPushButton* btnConfirma;

    // Loads the paid instalments of a sale or duplicata.
    void Carrega(bool venda, int id);
    void Label6Click();
    void chkMarcaClick();
    void btnConfirmaClick();

protected:
    void FormShow() override;

private:
    bool Localiza();
    void AtualizaTotal();
};
