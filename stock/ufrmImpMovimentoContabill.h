#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class RadioGroup;

// The accounting stock of the chosen stores at a reference date, movement by
// movement with the running quantities and purchase values, and the average
// cost of each product (the value of its entries over the quantity entered);
// a summary per store and product with store totals. Previewed, or written
// into a workbook with an analytic and a summary sheet.
class TfrmImpMovimentoContabill : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpMovimentoContabill(QWidget* parent = nullptr);

    enum TipoRelatorio { Tudo = 0, Analitico = 1, Resumo = 2 };
    enum TipoEstoque {
        Positivos = 0,
        ZeradoPositivo = 1,
        Zerado = 2,
        Negativos = 3,
        TodosEstoques = 4
    };

    TListaFiltro* clbGrupos;
    TListaFiltro* clbMarcas;
    TDataReferencia* DataReferencia;
    TListaProdutosFiltro* Produtos;
    RadioGroup* rgTipoRelatorio; // "Tipo Relatório"
    RadioGroup* rgTipoEstoque;   // "Tipo Estoque"

    QString idLojas, Lojas, idGrupos, idMarcas, idProdutos;
    std::optional<QDate> Referencia;

    // "Analitico" sorted by store, product and movement date; "ResumoItem"
    // by store name and product code (built for "Tudo" and "Resumo").
    std::shared_ptr<report::TableDataSource> dsAnalitico;
    std::shared_ptr<report::TableDataSource> dsResumoItem;

    bool Prepara() override;
    void MontaAnalitico();
    void MontaResumoItem();
    // A sheet per kind, each a block per store with its totals.
    void MontaExcel() override;

protected:
    // Only the pages of the kind chosen.
    void EscolhePaginas() override;

private:
    void planilhaAnalitica(excel::Worksheet& planilha);
    void planilhaResumo(excel::Worksheet& planilha);
};
