#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/report/Report.h"

#include <memory>

class QPushButton;

// The sales of a period by store, unit, shop seller, home seller and payment
// form, with the customer's phones and the sale's service orders.
class TfrmImpVendaRealizadas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpVendaRealizadas(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbVendedor;
    TListaFiltro* clbVendedorDomiciliar;
    TListaFiltro* clbFormaPagamento;
    QPushButton* btnVisualizar;

    static const report::Columns Colunas;
    std::shared_ptr<report::DataSource> Relatorio;
    std::shared_ptr<report::DataSource> Resumo;
    QString Lojas;
    report::Report frxReport;

    // Reads the filters and opens the rows; false after a message.
    bool Prepara();
    void btnVisualizarClick();

protected:
    void FormShow() override;
};
