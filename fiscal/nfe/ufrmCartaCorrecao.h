#pragma once
// The text of a correction letter of one NF-e. The caller reads the
// trimmed text of mmoCorrecao when the dialog closes with OK.
#include "core/ufrmSimples.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmCartaCorrecao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCartaCorrecao(QWidget* parent = nullptr);

    int idNota = 0;

    void Button1Click();
    void Button2Click();

    QLabel* lblNumero;
    QLabel* lblChave;
    QLabel* lblEmissao;
    QLabel* lblDestinatario;
    QLabel* lblEmitente;
    QPlainTextEdit* mmoCorrecao;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void FormShow() override;
};
