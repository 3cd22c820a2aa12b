#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

class QLabel;
class QLineEdit;
class TDecimalEdt;
class TIntegerEdt;

// Changes the quantity and unit value of one line of a custom import.
class TfrmEditaProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEditaProduto(QWidget* parent = nullptr);

    QLabel* lblProduto;
    TIntegerEdt* edtQuantidade;
    TDecimalEdt* edtValorUnitario;
    QLineEdit* edtTotal;

    void setProduto(const QString& descricao, int quantidade, Currency valorUnitario);
    int Quantidade() const;
    Currency ValorUnitario() const;
    void Confirmar();

private:
    void Recalcula();
};
