#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// A note typed for a warranty request, confidential (seen only by its
// author) or not. Ends with mrOk when the note was written.
class TfrmHistoricoGarantia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmHistoricoGarantia(QWidget* parent = nullptr);

    int idSolicitacao = 0;
    QPlainTextEdit* mmoEvento;
    QCheckBox* chkConfidencial;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    void btnSalvarClick();
};
