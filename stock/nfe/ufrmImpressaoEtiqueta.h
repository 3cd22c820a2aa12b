#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class TIntegerEdt;
namespace report {
class Report;
class TableDataSource;
} // namespace report

// Shelf labels with a Code 128 barcode: one per unit of every product of a
// supplier note, or a hand-picked list of products, each with its count and
// destination shop. Left or right label of the roll by the remembered
// alignment.
class TfrmImpressaoEtiqueta : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpressaoEtiqueta(QWidget* parent = nullptr);
    ~TfrmImpressaoEtiqueta() override;

    // The destination shop of hand-picked labels: the labels' own, kept while
    // the program runs (the fiscal clients' shop parameters stay theirs).
    struct LojaDestino {
        int idLoja = 0;
        int cdLoja = 0;
        QString nmLoja;
    };
    static LojaDestino& Destino();

    int idNota = 0;
    int idProduto = 0; // the product shown in "DETALHES DO PRODUTO"

    QTabWidget* pgcPrincipal;
    // NFe
    QComboBox* cmbFiltroNF;
    QLineEdit* edtBuscaNF;
    QPushButton* btnLocalizaNF;
    QLineEdit *edtEmitente, *edtDestinatario, *edtCNPJEmitente, *edtCNPJDestinatario,
            *edtNumeroNota, *edtEmissao;
    QTableWidget* grdProdutos; // "C. de Barras", "Descrição", "Referência", "Preço", "Qtd", "Loja"
    // Produto
    QComboBox* cmbFiltroProduto;
    QLineEdit* edtBuscaProduto;
    QLineEdit *edtCodigo, *edtDescricao, *edtReferencia, *edtPreco;
    TIntegerEdt* edtQtd;
    QLineEdit* edtCdLoja;
    QLabel* lblNmLoja;
    QPushButton* btnAdicionar;
    QTreeWidget*
            lsvProdutos; // caption cdProduto; "Descrição", "Referência", "Preço", "Qtd", "Loja"
    // Printing
    QPushButton* btnImprimir;
    QCheckBox* chkVisualizar;
    QCheckBox* chkAlinhamento;
    QProgressBar* pbEtiquetas;

    void MontaColunas();
    void MontaLojas();
    void MontaProdutos(const QString& texto);
    void BuscarProduto(const QString& texto);
    void LocalizaNF();
    void EscolheLoja();
    void Adicionar();
    void RemoveLinha();
    void Imprimir();

    // One row per label, as printed: built in memory.
    struct Etiqueta {
        QString cdProduto, dsProduto, refProduto, vlVenda, nmLoja;
    };
    QList<Etiqueta> Etiquetas(bool* ok);
    static QString CodigoBarras(const QString& cdProduto);
    static std::shared_ptr<report::TableDataSource> Dataset(const QList<Etiqueta>& etiquetas);

    // The report last printed (tests read its pages).
    std::unique_ptr<report::Report> Relatorio;

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* e) override;
    void FormKeyDown(QKeyEvent* e) override;

private:
    struct Loja {
        int id;
        int codigo;
        QString nome;
    };
    QList<Loja> m_lojas;
    Currency m_preco;
    void LimpaProduto();
    void LimpaNota();
    QString SecaoIni() const;
};
