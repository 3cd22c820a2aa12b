#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"
#include "platform/db/ValorUnitario.h"

class QLabel;
class QLineEdit;
class TValorUnitarioEdt;
class TIntegerEdt;

// Changes the quantity and unit value of one line of a custom import.
class TfrmEditaProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEditaProduto(QWidget* parent = nullptr);

    QLabel* lblProduto;
    TIntegerEdt* edtQuantidade;
    TValorUnitarioEdt* edtValorUnitario;
    QLineEdit* edtTotal;

    // The unit value keeps the decimals the line has (two at least).
    void setProduto(const QString& descricao, int quantidade, const ::ValorUnitario& valorUnitario);
    int Quantidade() const;
    ::ValorUnitario ValorUnitario() const;
    void Confirmar();

private:
    void Recalcula();
};
