#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QPushButton;
class RadioGroup;

// The open instalments collectors fetch at the customer's door: those of
// home-collection sales and of duplicatas, with the address and phones.
class TfrmImpCobrancaEmDomicilio : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpCobrancaEmDomicilio(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbArea;
    TListaFiltro* clbAreaCall;
    RadioGroup* rgFiltroData;
    QPushButton* btnVisualizar;
    db::Query* qryRelatorio;

    enum FiltroData { DoVencimento, DaVenda };

    static const report::Columns Colunas;
    TPeriodo Periodo;
    report::Report frxReport;

    bool Prepara();
    void btnVisualizarClick();

protected:
    void FormShow() override;
};
