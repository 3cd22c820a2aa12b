#pragma once
#include "core/ufrmSimples.h"

#include <functional>
#include <memory>

class QProgressBar;
class QToolButton;
class QTreeWidget;
class TfrmAguardando;

// The coupons of the user's shops whose sale has a card payment announced to
// the payment integrator and still without a fiscal answer for the coupon
// issued; "REENVIAR" sends those answers again, sale by sale.
class TfrmMonitoramentoCuponsPendentes : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmMonitoramentoCuponsPendentes(QWidget* parent = nullptr);
    ~TfrmMonitoramentoCuponsPendentes() override;

    QTreeWidget* lsvCupons;
    QProgressBar* pbEnvio;
    QToolButton* btnReenviar;

    // The wait form whose fiscal answers are sent (not shown); tests hand
    // one whose client reaches their fake agent.
    std::function<std::unique_ptr<TfrmAguardando>()> CriaAguardando;

    void MontaLista();
    void btnReenviarClick();

protected:
    void FormShow() override;
};
