#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"
#include "platform/report/Report.h"

#include <memory>

class QCheckBox;
class QPushButton;

// The sales of a period whose payment lines do not add up to the sale's net
// value, with a per-store summary.
class TfrmImpVendasNaoFaturadas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpVendasNaoFaturadas(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbStatus;
    TListaFiltro* clbFormaPagamento;
    QCheckBox* chkResumo;
    QPushButton* btnGerarResumo;

    // Both sides are compared in cents (rounded half away from zero).
    static bool Diverge(const Currency& valorVenda, const Currency& pagamento);

    static const report::Columns Colunas;
    std::shared_ptr<report::TableDataSource> Lista;
    TPeriodo Periodo;
    report::Report frxReport;

    bool Prepara();
    void btnGerarResumoClick();

protected:
    void FormShow() override;
};
