#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <memory>

class QLineEdit;
class QPushButton;
class RadioGroup;

// The stock movements of a period per store and product, with their type,
// user and signed quantity, and optionally the products of sales that have
// no stock movement yet; a summary per product and movement type.
class TfrmImpMovimentoProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpMovimentoProduto(QWidget* parent = nullptr);

    enum TipoRelatorio { Movimentacoes = 0, VendasPendentes = 1, Tudo = 2 };

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbTipoMovimento;
    QLineEdit* medtDataInicial; // "Vendas do Dia"
    QLineEdit* medtDataFinal;   // "Ao Dia"
    TListaProdutosFiltro* Produtos;
    RadioGroup* rgTipoRelatorio;
    QPushButton* btnVisualizar;

    QString idLojas, Lojas, idProdutos, idTipoMov;

    db::Query* qryRelatorio;
    db::Query* qryResumo;
    // "Relatorio" as the report reads it: sorted by store, product and date.
    std::shared_ptr<report::DataSource> Relatorio;
    report::Report frxReport;

    void btnVisualizarClick();
    bool Prepara();
    void MontaMovimentos(const TPeriodo& periodo);
    void MontaResumo(const TPeriodo& periodo);
    QList<QPair<QString, QString>> Variaveis;

protected:
    void FormShow() override;

private:
    QString m_sqlRelatorio;
};
