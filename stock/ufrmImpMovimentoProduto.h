#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <memory>

class QLineEdit;
class RadioGroup;

// The stock movements of a period per store and product, with their type,
// user and signed quantity, and optionally the products of sales that have
// no stock movement yet; a summary per product and movement type.
class TfrmImpMovimentoProduto : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpMovimentoProduto(QWidget* parent = nullptr);

    enum TipoRelatorio { Movimentacoes = 0, VendasPendentes = 1, Tudo = 2 };

    TListaFiltro* clbTipoMovimento;
    QLineEdit* medtDataInicial; // "Vendas do Dia"
    QLineEdit* medtDataFinal;   // "Ao Dia"
    TListaProdutosFiltro* Produtos;
    RadioGroup* rgTipoRelatorio;

    QString idLojas, Lojas, idProdutos, idTipoMov;

    db::Query* qryRelatorio;
    db::Query* qryResumo;
    // "Relatorio" as the report reads it: sorted by store, product and date.
    std::shared_ptr<report::DataSource> Relatorio;

    bool Prepara() override;
    void MontaMovimentos(const TPeriodo& periodo);
    void MontaResumo(const TPeriodo& periodo);

private:
    QString m_sqlRelatorio;
};
