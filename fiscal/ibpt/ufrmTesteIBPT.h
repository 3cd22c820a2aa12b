#pragma once
#include "IBPT.h"
#include "core/ufrmSimples.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Lets staff try the IBPT service by hand. The token edit starts with the
// configured test token and never shows it.
class TfrmTesteIBPT : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmTesteIBPT(QWidget* parent = nullptr);

    QLineEdit* edtCNPJ;
    QLineEdit* edtToken;
    QLineEdit* edtNCM;
    QLineEdit* edtUF;
    QLineEdit* edtDescricao;
    QLineEdit* edtValor;
    QLineEdit* edtCodigo;
    QPushButton* btnEnviar;
    QPlainTextEdit* mmoRetorno;

    // The request without raising: a failure comes back with Sucesso false
    // and its message in Fonte.
    static ibpt::TImpIBPT Consulta(const ibpt::ProdutoIBPT& p);
    void btnEnviarClick();
};
