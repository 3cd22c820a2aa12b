#pragma once
#include "FiltroEstoque.h"
#include "core/ufrmSimples.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

// The stock of the chosen stores: the current stock at the product's cost or
// sale price, or the accounting stock at a reference date valued at the
// average cost of its movements. One report of three pages: products per
// store, a summary per store and group, a summary per group.
class TfrmImpEstoqueLojas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpEstoqueLojas(QWidget* parent = nullptr);

    static constexpr int OperacaoVerCusto = 100000055;

    TFiltroRelatorio* Filtro;
    TListaFiltro* clbGrupos;
    TListaFiltro* clbMarcas;
    QComboBox* cmbPreco;         // "Visualizar preço:"
    QCheckBox* chkEstoque;       // "Estoque Contabil"
    QCheckBox* chkEstoqueZerado; // "Exibir estoque zerado"
    TDataReferencia* DataReferencia;
    TListaProdutosFiltro* Produtos;
    QPushButton* btnVisualizar;

    QString idLojas, Lojas, idGrupos, idMarcas, idProdutos;
    bool flPermissaoVerCusto = false;

    // The datasets of the report, after MontaEstoque, MontaResumo, MontaResumoGeral.
    std::shared_ptr<report::TableDataSource> Relatorio;
    std::shared_ptr<report::DataSource> Resumo, ResumoGeral;
    report::Report frxReport;

    void btnVisualizarClick();
    // Validates and builds the datasets and the report's variables; false
    // when a message stopped it.
    bool Prepara();
    void MontaEstoque(const std::optional<QDate>& dataReferencia);
    void MontaResumo();
    void MontaResumoGeral();
    void chkEstoqueClick();
    QList<QPair<QString, QString>> Variaveis;

protected:
    void FormShow() override;
};
