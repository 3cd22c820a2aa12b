#pragma once
// Cancels the valid coupon of a sale of an eNotas store: shows the coupon,
// refuses it past the cancellation time limit, asks the justification and
// runs the cancellation behind the wait form. The opener reads
// Local->flCancelou after the dialog closed with OK.
#include "Gateway.h"
#include "LeituraNFCe.h"
#include "core/ufrmSimples.h"

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class TfrmCancelamentoCF_ENotas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCancelamentoCF_ENotas(QWidget* parent = nullptr);

    int idCupomFiscal = 0;
    int idVenda = 0;
    QString idCupomENotas;
    QString dsEmail;
    QString dsIdEmpresaENotas;
    // Where the gateway is; the installation's settings unless a test sets it.
    enotas::Configuracao Config;

    QDateTime dtEvento;
    QDateTime dtEmissao;

    // Minutes after emission within which a coupon may be cancelled.
    static constexpr int MinutosCancelamento = 30;
    static constexpr int MinimoJustificativa = 50;

    void MontaQry();
    void btnOKClick();
    void Button2Click();

    QLabel* lblDtEvento;
    QLabel* lblNumero;
    QLabel* lblChave;
    QLabel* lblDestinatario;
    QLabel* lblEmitente;
    QLabel* lblDtEmissao;
    QLabel* lblMsg;
    QPlainTextEdit* mmoJustificativa;
    QPushButton* btnOK;
    QPushButton* Button2;

protected:
    void FormShow() override;

private:
    bool dentroDoPrazo(const QDateTime& agora) const;
};
