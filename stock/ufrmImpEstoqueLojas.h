#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QCheckBox;
class QComboBox;

// The stock of the chosen stores: the current stock at the product's cost or
// sale price, or the accounting stock at a reference date valued at the
// average cost of its movements. One report of three pages: products per
// store, a summary per store and group, a summary per group.
class TfrmImpEstoqueLojas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpEstoqueLojas(QWidget* parent = nullptr);

    static constexpr int OperacaoVerCusto = 100000055;

    TListaFiltro* clbGrupos;
    TListaFiltro* clbMarcas;
    QComboBox* cmbPreco;         // "Visualizar preço:"
    QCheckBox* chkEstoque;       // "Estoque Contabil"
    QCheckBox* chkEstoqueZerado; // "Exibir estoque zerado"
    TDataReferencia* DataReferencia;
    TListaProdutosFiltro* Produtos;

    QString idLojas, Lojas, idGrupos, idMarcas, idProdutos;
    bool flPermissaoVerCusto = false;

    // The datasets of the report, after MontaEstoque, MontaResumo, MontaResumoGeral.
    std::shared_ptr<report::TableDataSource> Relatorio;
    std::shared_ptr<report::DataSource> Resumo, ResumoGeral;

    // Validates and builds the datasets and the report's variables; false
    // when a message stopped it.
    bool Prepara() override;
    void MontaEstoque(const std::optional<QDate>& dataReferencia);
    void MontaResumo();
    void MontaResumoGeral();
    void chkEstoqueClick();

protected:
    void FormShow() override;
};
