#pragma once
#include "ProdutosVenda.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QToolButton;
class QTreeWidget;
class TButtonedEdit;
class TFloatEdt;
class TIntegerEdt;
class TPercentualValor;
class TVendaCabecalho;

// The "Produtos" tab of the sale: lines entered by code or through the
// product lookup, with the shop's stock, the table price and the user's
// discount limit enforced here and again by the procedures that write them.
// The totals are kept as numbers from the lines, never read back from text,
// and handed to the sale's header.
class TVendaProdutosAba : public QWidget {
    Q_OBJECT
public:
    explicit TVendaProdutosAba(TVendaCabecalho& venda, QWidget* parent = nullptr);

    static constexpr int OpAlterarValores = 100000231;
    static constexpr int OpAlterarProduto = 100000239;

    vendas::ProdutosVenda ProdutosVenda;
    std::optional<TProduto> P; // the product being entered
    Currency Valor, Desconto;
    // The discount (in %) from which a line asks for its reason.
    double prJustificaDesconto = 0;

    TButtonedEdit* bedtcdProduto;
    QLineEdit* edtDescricao;
    QLineEdit* edtReferencia;
    QLineEdit* edtMarca;
    QLineEdit* edtModelo;
    TFloatEdt* fedtValor;
    TIntegerEdt* iedtQtd;
    TFloatEdt* fedtDesconto;
    TFloatEdt* fedtPorcentagem;
    TPercentualValor* parDesconto;
    TFloatEdt* fedtProdutos;
    TFloatEdt* fedtTotalDesc;
    TFloatEdt* fedtTotalAPagar;
    QToolButton* tbtConfirma;
    QToolButton* tbtLimpar;
    QToolButton* tbtExcluirProduto;
    QToolButton* tbtRemoverTodos;
    QToolButton* tbtAlterarValores;
    QToolButton* tbtAlterarProduto;
    QTreeWidget* lsvProdutos;

    // The sale's lines as stored, the entry fields emptied.
    void Monta();
    // The tab comes to the front: the discount that asks for a reason is read again.
    void AoMostrar();
    void VerificaBotoes();
    void LimpaCampos();
    // The product of the sale's shop with this typed or scanned code.
    std::optional<TProduto> BuscaCodigoBarras(const QString& codigo);
    std::optional<TProduto> AdicionaProduto(int idProdutoLoja, const TProduto& produto);
    // Every line in one transaction: a line that cannot be removed keeps them all.
    void RemoveProdutos(const QString& motivo);

    void bedtcdProdutoEnter();
    void bedtcdProdutoRightButtonClick();
    void tbtConfirmaClick();
    void tbtExcluirProdutoClick();
    void tbtRemoverTodosClick();
    void tbtAlterarProdutoClick();
    void tbtAlterarValoresClick();

private:
    void montaTela();
    void liga();
    void AlteraDetalhamento();
    void mostraLinha(int idVendaProduto, const vendas::LinhaProduto& l);
    // The line written; 0 after telling the user why not.
    int gravaLinha(int qt, Currency valor, Currency desconto, const QString& justificativa);
    // Refuses a change of the lines once the sale has invoices (with
    // `correcaoLibera` a correction lifts it) or its coupon.
    bool recusaPorDocumentos(bool correcaoLibera, const QString& textoCupom);
    // The key of the product line selected in the list; 0, after telling the
    // user `recusa`, when none is.
    int linhaSelecionada(const QString& recusa);
    // A justification typed in the dialog titled `titulo`; empty when the user gave up.
    std::optional<QString> justificativa(const QString& titulo);

    TVendaCabecalho& m_venda;
};
