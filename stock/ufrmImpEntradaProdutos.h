#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QComboBox;
class QLineEdit;

// The stock movement lines of a period, for chosen movement types, totalled
// by brand, manufacturer, store or product: quantity, value at cost and at
// sale price, the average per unit and each line's share of the period.
class TfrmImpEntradaProdutos : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpEntradaProdutos(QWidget* parent = nullptr);

    enum TipoRelatorio { Marca = 0, Fornecedor = 1, Loja = 2, Produto = 3 };

    TListaFiltro* clbGrupos;
    TListaFiltro* clbTipoMovimento;
    TListaFiltro* clbMarcas;
    TListaFiltro* clbFabricantes;
    QLineEdit* medtDataInicial;
    QLineEdit* medtDataFinal;
    QComboBox* cmbTipoRelatorio; // "Tipo de Relatório"

    QString idLoja, idMarca, idGrupo, idFabricante, idTipoMov;
    TPeriodo Periodo;

    // "Listagem", one row per description, and what the report shows of it.
    static const report::Columns ColunasListagem;
    std::shared_ptr<report::TableDataSource> Listagem;

    bool Prepara() override;
    void MontaMovimentos();
};
