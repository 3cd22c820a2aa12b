#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class RadioGroup;

// The open instalments collectors fetch at the customer's door: those of
// home-collection sales and of duplicatas, with the address and phones.
class TfrmImpCobrancaEmDomicilio : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpCobrancaEmDomicilio(QWidget* parent = nullptr);

    TListaFiltro* clbArea;
    TListaFiltro* clbAreaCall;
    RadioGroup* rgFiltroData;
    db::Query* qryRelatorio;

    enum FiltroData { DoVencimento, DaVenda };

    static const report::Columns Colunas;
    TPeriodo Periodo;

    bool Prepara() override;
};
