#pragma once
#include "ItensNFe.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TDecimalEdt;
class TIntegerEdt;
class TNotaFiscalCabecalho;
namespace db {
class Query;
}

// The "PRODUTOS" tab of the NF-e being edited: the item editor (a product of
// the emitting store by its code, its quantity, values and taxes) and the
// item list with its keys: Delete removes an item, F2 sets its taxes by hand.
class TNotaFiscalItens : public QWidget {
    Q_OBJECT
public:
    explicit TNotaFiscalItens(TNotaFiscalCabecalho& nota, QWidget* parent = nullptr);
    ~TNotaFiscalItens() override;

    static constexpr int OpImpostoManual = 100000160;

    nfe::ProdutosNota ProdutosNota;
    // The product found by "Código:" of the item editor.
    struct ProdutoItem {
        int idProdutoLoja = 0;
        int idProduto = 0;
        QString cdProduto, cdReferencia, dsProduto;
        Currency vlBruto;
        int qtAtual = 0;
        bool flSemContagem = false;
    } Produto;

    QLineEdit* edtCodigo;
    QToolButton* btnProduto;
    QLineEdit* edtDescricao;
    TIntegerEdt* edtQtde;
    TDecimalEdt* edtValor;
    TDecimalEdt* edtDesconto;
    TDecimalEdt* edtOutros;
    TDecimalEdt* edtBaseICMS;
    TDecimalEdt* edtICMS;
    TDecimalEdt* edtIPI;
    QComboBox* cmbCSTIPI;
    QLineEdit* edtEnqIPI;
    TDecimalEdt* edtFrete;
    TDecimalEdt* edtBaseST;
    TDecimalEdt* edtICMSST;
    QComboBox* cmbModalidadeST;
    TDecimalEdt* edtMVAST;
    QPushButton* btnAdd;
    QToolButton* btnLimpaItem;
    QTreeWidget* lsvProdutos;
    QLabel* lblQtProdutos;
    QLabel* lblQtPecas;
    QLabel* lblVlTotal;

    // The items of another note (or none): the list and the totals follow.
    void Mostra(const nfe::ProdutosNota& itens);
    // No item and nothing in the editor.
    void Limpa();
    void LocalizaProduto();
    void AdicionaProduto(int idProdutoLoja);
    void LimpaItem();
    void HabilitaImpostosItem();
    void MontaListaProdutos();
    void MontaCSTIPI();
    void edtCodigoEnter();
    void btnProdutoClick();
    void btnAddClick();
    void RemoveItemSelecionado();
    void AlteraImpostosSelecionado();

signals:
    // The items changed: the note's totals follow.
    void ItensMudaram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaEditor();
    void montaLista();
    void liga();

    TNotaFiscalCabecalho& m_nota;
    db::Query* m_qry;
};
