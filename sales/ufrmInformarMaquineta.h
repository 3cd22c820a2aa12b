#pragma once
#include "core/ufrmSimples.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The card terminal's authorisation code and NSU of one payment line, typed
// from the terminal's slip and saved on the line. The line's instalments and
// values are not touched: they stay as the line was entered.
class TfrmInformarMaquineta : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInformarMaquineta(QWidget* parent = nullptr);

    // ---- inputs
    int idVendaPagamento = 0; // the payment line
    QString dsForma;          // its method, shown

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
