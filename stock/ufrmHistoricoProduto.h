#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QLabel;
class QTreeWidget;

// The purchases of a product: one line per item of each supplier note that
// brought it in (movements of type 2), with the item's taxes.
class TfrmHistoricoProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmHistoricoProduto(QWidget* parent = nullptr);

    QString idProduto; // set by the caller before showing
    QLabel* lblTitulo;
    QLabel* lblProduto;
    QTreeWidget* lsvHistorico;
    db::Query* qryHistorico;

    void MontaHistorico();
    // A click on a column header: ascending, reversed on a second click.
    void lsvHistoricoColumnClick(int coluna);

protected:
    void FormShow() override;

private:
    int m_colunaOrdem = -1;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
};
