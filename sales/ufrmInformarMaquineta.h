#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The card terminal's authorisation code and NSU of one payment line, typed
// from the terminal's slip and saved on the line together with the
// instalment count and the instalment value after the sale's released
// discount, as the checkout hands them over.
class TfrmInformarMaquineta : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInformarMaquineta(QWidget* parent = nullptr);

    // ---- inputs
    int idVendaPagamento = 0; // the payment line
    QString dsForma;          // its method, shown
    int qtForma = 0;          // its instalment count; 0 keeps the line's
    Currency vlParcela;       // one instalment after the released discount

    // ---- outputs, set by a successful "Gravar"
    QString cdAutorizacao;
    QString cdNSU;

    QLabel* lblTitulo;
    QLineEdit* edtForma;
    QLineEdit* edtDocumento;
    QLineEdit* edtNSU;
    QPushButton* btnGravar;

    void btnGravarClick();

protected:
    void FormShow() override;
};
