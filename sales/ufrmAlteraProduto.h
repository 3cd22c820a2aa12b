#pragma once
#include "core/Geral.h"
#include "core/ufrmSimples.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class TButtonedEdit;
class TFloatEdt;
class TIntegerEdt;

// Replaces one product line of a recorded sale by another product, with its
// quantity, unit value and discount, while no coupon or NFC-e of the sale is
// issued. The new line passes the same stock and price rules as a line
// entered in the sale form; the server checks them again.
class TfrmAlteraProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlteraProduto(QWidget* parent = nullptr);

    // ---- the loaded sale
    int idLoja = 0;
    QString CodigoVenda;
    int idStatusCupomFiscal = 0;
    int idSituacaoNFCe = 0;
    // The product picked in the lookup.
    std::optional<TProduto> NovoProduto;

    QLineEdit* edtVenda;
    QLineEdit* edtCliente;
    QLineEdit* edtLoja;
    QTreeWidget* lsvProdutos;
    TButtonedEdit* bedtNovoProduto;
    TFloatEdt* fedtValor;
    TIntegerEdt* iedtQuantidade;
    TFloatEdt* fedtDesconto;
    QPushButton* btnAlterar;

    void MontaDadosVenda(const QString& codigo);
    void bedtNovoProdutoRightButtonClick();
    void btnAlterarClick();

private:
    void lsvProdutosSelectItem();
    void corValor();
};
