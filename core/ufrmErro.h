#pragma once
#include "ufrmSimples.h"

#include <QLabel>
#include <QPushButton>

class TGeral;

// "Sem Conexão": reconnects by itself until the database answers, waiting a
// little longer after each failed attempt; "Sair" ends the program without
// committing anything that was half-written.
class TfrmErro : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmErro(QWidget* parent = nullptr);

    QLabel* Label1; // the text
    QLabel* Label2; // the bold title
    QPushButton* btnSair;
    bool flPermiteSair = true;
    bool flTentarReconectar = false;
    int Tentativas = 0;

    void TentaReconectar();
    // The reconnect dialog's way out: ends the program.
    void Sair();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormShow() override;
    bool event(QEvent* e) override;

private:
    bool m_running = false;
};

// Title, text and whether the user may close it (the application error handler's box).
void ExibeTelaErro(const QString& Titulo, const QString& Texto, bool PermiteFechar);
