#pragma once
#include "core/ufrmCad_SP.h"
#include "platform/db/Currency.h"

#include <QColor>
#include <QHash>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TFloatEdt;
class TIntegerEdt;

// What the stock tree shows of one stock row.
struct TProdutos {
    int idProduto = 0;
    QString dsProduto, cdProduto, cdReferencia, nmMarca, nmModelo, nmFabricante;
    int qtAtual = 0;
    int qtIdeal = 0;
    Currency vlVenda;
    Currency vlBruto; // gross value of the product's latest purchase
};

// The colour of a product in the stock tree: red without stock, amber below
// the ideal quantity, black otherwise.
QColor CorEstoque(int qtAtual, int qtIdeal);

// The stock of one of the user's shops, as a tree of groups and products
// coloured against the ideal quantity; the ideal quantity is the one thing
// it changes.
class TfrmEstoqueLoja : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmEstoqueLoja(QWidget* parent = nullptr);

    static inline const QColor CorAbaixoIdeal{0xDA, 0xAF, 0x03};

    QLabel* lblLoja;
    QLabel* lblCNPJ;
    QLabel* lblResponsavel;
    QLabel* lblCidade;
    QLineEdit* bedtBusca;
    QToolButton* btnBusca;
    QTreeWidget* tvProdutos;   // product nodes carry idProdutoLoja
    QGroupBox* gbDadosProduto; // "DADOS DO PRODUTO"
    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    QLineEdit* edtReferencia;
    QLineEdit* edtMarca;
    QLineEdit* edtModelo;
    QLineEdit* edtFabricante;
    TFloatEdt* fedtVlCompra;
    TFloatEdt* fedtVlVenda;
    TIntegerEdt* iedtDisponiveis;
    TIntegerEdt* iedtQtIdeal;
    TFloatEdt* fedtValorTotal;

    // idProdutoLoja -> the row's display data; rebuilt with the tree.
    QHash<int, TProdutos> ProdutosLoja;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetFields() override;
    void SetUpdate() override;
    void tbsDadosShow() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;

    // Reads the chosen shop's stock rows and builds the tree.
    void MontaArvore();
    // The stock rows of the shop :l in tree order, as MontaArvore reads them.
    static QString SqlArvore();
    // Selects the first product whose code is the search text; nothing changes without one.
    void BuscaCodigo();
    // The idProdutoLoja of a product node; 0 for a group node or none.
    static int ChaveNo(const QTreeWidgetItem* no);

protected:
    void AjustaAbasAposGravar() override;

private:
    void MostraProduto(const QTreeWidgetItem* no);
    QTreeWidgetItem* ProcuraCodigo(const QString& codigo) const;
    db::Query* qryProdutos;
};
