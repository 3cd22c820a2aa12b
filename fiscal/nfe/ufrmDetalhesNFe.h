#pragma once
// The situation of one NF-e and its reason, with the note's numbers, dates
// and parties. No buttons: it closes with the window's button or Esc.
#include "core/ufrmSimples.h"

class QLabel;
class QPlainTextEdit;

class TfrmDetalhesNFe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmDetalhesNFe(QWidget* parent = nullptr);

    int idNota = 0;

    QLabel* lblSituacao;
    QPlainTextEdit* mmoMotivo;
    QLabel* lblNumero;
    QLabel* lblSerie;
    QLabel* lblChave;
    QLabel* lblEmissao;
    QLabel* lblAutorizacao;
    QLabel* lblCNPJDestinatario;
    QLabel* lblRazaoDestinatario;
    QLabel* lblCNPJEmitente;
    QLabel* lblEmitente;
    QLabel* lblLote;

protected:
    void FormShow() override;
};
