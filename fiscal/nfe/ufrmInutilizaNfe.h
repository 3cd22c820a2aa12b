#pragma once
// Voids a range of NF-e numbers of one series of a store at SEFAZ through
// eNotas: checks the range and the reason, takes a new void id, calls the
// gateway and writes the progress into a read-only memo. It stays open
// after a void.
#include "core/ufrmSimples.h"
#include "fiscal/enotas/Gateway.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TIntegerEdt;

class TfrmInutilizaNfe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInutilizaNfe(QWidget* parent = nullptr);

    int idLoja = 0;
    // Where the gateway is; the installation's settings unless a test sets it.
    enotas::Configuracao Config;

    static constexpr int MinimoJustificativa = 20;

    void Button1Click();

    TIntegerEdt* edtNnIni;
    TIntegerEdt* edtNnFim;
    QLineEdit* edtSerie;
    QPlainTextEdit* mmoJustificativa;
    QPlainTextEdit* mmoInformacoes;
    QPushButton* Button1;
};
