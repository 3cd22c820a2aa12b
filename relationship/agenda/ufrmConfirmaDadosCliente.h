#pragma once
#include "core/ufrmSimples.h"

#include <QDate>

class QLineEdit;
class QPushButton;

// The customer's identification and contacts, confirmed before the sale of a
// booking is generated. The caller fills the edits and reads Dados() on mrOk.
class TfrmConfirmaDadosCliente : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmConfirmaDadosCliente(QWidget* parent = nullptr);

    struct TDados {
        QString nmPessoa, cdCPF, cdRG, dsApelido, cdTelefoneC1, cdTelefoneC2, cdTelefoneFixo,
                dsEmail;
        QDate dtNascimento; // invalid when unknown
    };
    void Preenche(const TDados& d);
    TDados Dados() const;

    QLineEdit* edtNome;
    QLineEdit* edtCPF;
    QLineEdit* edtRG;
    QLineEdit* EdtDtNascimento;
    QLineEdit* edtApelido;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelFixo;
    QLineEdit* EdtDsEmail;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

    void btnConfirmarClick();
};
