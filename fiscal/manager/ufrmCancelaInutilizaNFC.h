#pragma once
// The justification of an NFC-e's cancellation or of the void of its number:
// shows the NFC-e, refuses a cancellation more than 30 days after the
// emission (counted to the server's clock when the user confirms) and asks a
// justification of 15 to 1000 characters. The caller reads Justificativa and
// the NFC-e's key (chNFC) after OK.
#include "core/ufrmSimples.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class TfrmCancelaInutilizaNFC : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(int ChaveID MEMBER ChaveID)
    Q_PROPERTY(bool flInutilizando MEMBER flInutilizando)
    Q_PROPERTY(QString Justificativa READ justificativa)
    Q_PROPERTY(QString chNFC READ chave)
public:
    explicit TfrmCancelaInutilizaNFC(QWidget* parent = nullptr);

    // The NFC-e (fisNotaFiscalConsumidor key) and whether its number is voided.
    int ChaveID = 0;
    bool flInutilizando = false;
    // The trimmed justification, once confirmed.
    QString Justificativa;
    // The NFC-e's number, key and emission as read on show.
    QString cdNFC, chNFC;
    QDateTime dtEmissao;

    static constexpr int MinimoJustificativa = 15;
    static constexpr int MaximoJustificativa = 1000;
    // Whole days after the emission within which an NFC-e may be cancelled.
    static constexpr int LimiteDias = 30;

    QString justificativa() const { return Justificativa; }
    QString chave() const { return chNFC; }

    QLabel* lblTitulo;
    QLabel* lblDataEvento;
    QLabel* lblJustificativa;
    QLineEdit* edtNumero;
    QLineEdit* edtChave;
    QLineEdit* edtEmitente;
    QLineEdit* edtDestinatario;
    QLineEdit* edtDataEmissao;
    QLineEdit* edtDataEvento;
    QPlainTextEdit* mmoJustificativa;
    QLabel* lblAviso;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

    void Gravar();

protected:
    void FormShow() override;

private:
    // Whether the NFC-e may still be cancelled at `agora` (a void always may);
    // shows or hides the warning and enables "Gravar" accordingly.
    bool dentroDoLimite(const QDateTime& agora);

    QDateTime m_dtEvento;
};
