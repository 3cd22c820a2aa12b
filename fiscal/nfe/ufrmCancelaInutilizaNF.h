#pragma once
// The justification of a cancellation (or a void) of one NF-e: shows the
// note, refuses a cancellation past the time limit, and hands the trimmed
// justification back in `Justificativa` when it closes with OK.
#include "core/ufrmSimples.h"

#include <QDateTime>
#include <memory>

class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace db {
class Query;
}

class TfrmCancelaInutilizaNF : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCancelaInutilizaNF(QWidget* parent = nullptr);
    ~TfrmCancelaInutilizaNF() override;

    // in
    QString ChaveID;
    bool flInutilizando = false;
    // out
    QString Justificativa;
    db::Query* qryDados;

    // Days after the emission within which a note may be cancelled.
    static constexpr int DiasCancelamento = 30;
    static constexpr int MinimoJustificativa = 15;
    static constexpr int MaximoJustificativa = 1000;

    void MontaQry();
    void Button1Click();
    void Button2Click();

    QLabel* lblTitulo;
    QLabel* lblDataEvento;
    QLabel* lblJustificativa;
    QLabel* lblNumero;
    QLabel* lblChave;
    QLabel* lblEmitente;
    QLabel* lblDestinatario;
    QLabel* lblMsg;
    QDateTimeEdit* dtpEvento;
    QDateTimeEdit* dtpEmissao;
    QPlainTextEdit* mmoJustificativa;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void FormShow() override;

private:
    bool dentroDoPrazo(const QDateTime& evento) const;
    std::unique_ptr<db::Query> m_qry;
    QDateTime m_emissao;
};
