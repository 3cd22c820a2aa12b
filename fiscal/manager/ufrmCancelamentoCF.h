#pragma once
// Cancellation of a sale's coupon (CF-e) on the fiscal-manager route: shows
// the coupon, allows the cancellation only within 30 minutes of its
// emission, asks a reason of at least 50 characters and runs the
// cancellation behind the wait form. The sale form opens it by class name
// and hands the coupon, sale and e-mail through the properties below; the
// outcome is Cancelou() (and Local->flCancelou).
#include "core/ufrmSimples.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>

class TfrmAguardando;

class TfrmCancelamentoCF : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(int idCupomFiscal MEMBER idCupomFiscal)
    Q_PROPERTY(int idVenda MEMBER idVenda)
    Q_PROPERTY(QString dsEmail MEMBER dsEmail)
    Q_PROPERTY(bool cancelou READ Cancelou)
public:
    explicit TfrmCancelamentoCF(QWidget* parent = nullptr);
    ~TfrmCancelamentoCF() override;

    int idCupomFiscal = 0;
    int idVenda = 0;
    QString dsEmail;

    // Minutes after the emission within which a coupon may be cancelled.
    static constexpr int LimiteMinutos = 30;
    static constexpr int MinimoMotivo = 50;

    // The wait form the cancellation runs behind (tests hand one with a fake agent).
    std::function<std::unique_ptr<TfrmAguardando>()> CriaAguardando;

    bool Cancelou() const { return m_cancelou; }

    QLabel* lblTitulo;
    QLineEdit* edtNumero;
    QLineEdit* edtChave;
    QLineEdit* edtEmitente;
    QLineEdit* edtDestinatario;
    QLineEdit* edtDataEmissao;
    QLineEdit* edtDataEvento;
    QPlainTextEdit* mmoMotivo;
    QLabel* lblAviso;
    QPushButton* btnGravar;
    QPushButton* btnVoltar;

    void Gravar();

protected:
    void FormShow() override;

private:
    // Shows whether the coupon is still within the limit at `agora`.
    bool dentroDoLimite(const QDateTime& agora);

    QDateTime m_dtEvento;
    QDateTime m_dtEmissao;
    bool m_cancelou = false;
};
