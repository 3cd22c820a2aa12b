#pragma once
#include "core/ufrmRelatorio.h"

#include <memory>

// The sales of a period by store, unit, shop seller, home seller and payment
// form, with the customer's phones and the sale's service orders.
class TfrmImpVendaRealizadas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpVendaRealizadas(QWidget* parent = nullptr);

    TListaFiltro* clbVendedor;
    TListaFiltro* clbVendedorDomiciliar;
    TListaFiltro* clbFormaPagamento;

    static const report::Columns Colunas;
    std::shared_ptr<report::DataSource> Relatorio;
    std::shared_ptr<report::DataSource> Resumo;
    QString Lojas;

    // Reads the filters and opens the rows; false after a message.
    bool Prepara() override;
};
