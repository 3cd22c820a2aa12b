#pragma once
#include "ufrmSimples.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class QFrame;

// The reason for an action that must be justified, at least 20 characters.
// The caller may change the caption and lblTitulo, shows it modally and, on
// mrOk, reads msg.
class TfrmMensagemJustificativa : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmMensagemJustificativa(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QPlainTextEdit* mmoMsg;
    QFrame* Panel1;
    QPushButton* btnConfirmar;
    QPushButton* Button1;
    // The reason, trimmed; set when the user confirms, empty when cancelled.
    QString msg;

    void btnConfirmarClick();
    void Button1Click();

    void done(int r) override;
};
