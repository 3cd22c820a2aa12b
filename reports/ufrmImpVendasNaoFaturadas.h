#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Currency.h"

#include <memory>

class QCheckBox;
class QPushButton;

// The sales of a period whose payment lines do not add up to the sale's net
// value, with a per-store summary.
class TfrmImpVendasNaoFaturadas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpVendasNaoFaturadas(QWidget* parent = nullptr);

    TListaFiltro* clbStatus;
    TListaFiltro* clbFormaPagamento;
    QCheckBox* chkResumo;
    QPushButton* btnGerarResumo;

    // Both sides are compared in cents (rounded half away from zero).
    static bool Diverge(const Currency& valorVenda, const Currency& pagamento);

    static const report::Columns Colunas;
    std::shared_ptr<report::TableDataSource> Lista;
    TPeriodo Periodo;

    bool Prepara() override;

protected:
    void EscolhePaginas() override;
};
