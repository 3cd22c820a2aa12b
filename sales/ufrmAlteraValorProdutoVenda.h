#pragma once
#include "core/Geral.h"
#include "core/ufrmSimples.h"

class QLabel;
class QPushButton;
class TFloatEdt;
class TIntegerEdt;

// New quantity, unit value and discount of one sold line, under the same
// rules as a new line (stock, table price, the user's discount limit). The
// caller fills the line's values and its product; mrOk after a saved change.
class TfrmAlteraValorProdutoVenda : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlteraValorProdutoVenda(QWidget* parent = nullptr);

    int idProdutoVenda = 0;
    TProduto Produto; // the line's product: its table price and group rule

    QLabel* lblProduto;
    TIntegerEdt* iedtQuantidade;
    TFloatEdt* fedtValor;
    TFloatEdt* fedtDesconto;
    QPushButton* btnAlterar;
    QPushButton* btnCancelar;

    void btnAlterarClick();
};
