#pragma once
#include "VendaProdutos.h"
#include "core/ufrmRelatorio.h"

#include <memory>

class QCheckBox;
class RadioGroup;
class TListaProdutosFiltro;

// The products sold in a period, line by line, with per-store totals and
// summaries by brand, by the customer's sex and age range.
class TfrmImpVendaProduto : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpVendaProduto(QWidget* parent = nullptr);

    enum TipoVendedor { VendedorDomiciliar = 0, ConsultorOptico = 1 };
    enum Genero { Feminino = 1, Masculino = 2 };

    TListaFiltro* clbGrupo;
    TListaFiltro* clbMarca;
    TListaFiltro* clbFabricante;
    TListaFiltro* clbFormaPagamento;
    TListaFiltro* clbFaixaEtaria;
    TListaFiltro* clbGenero;
    QCheckBox* chkVendedor; // "Marcar / Desmarcar todos" of the sellers
    RadioGroup* rgTipoVendedor;
    QCheckBox* chkNaoFaturadas;
    TListaProdutosFiltro* Produtos;

    static const report::Columns Colunas;
    std::shared_ptr<report::TableDataSource> Relatorio;
    std::vector<vendaprodutos::Item> Itens;
    QString Lojas;

    bool Prepara() override;
    void MontaRelatorio(const TPeriodo& periodo);
};
