/*
 * A modal dialog that corrects the quantity and unit value of a single product line. The caller
 * fills it through setProduto, runs it modally, and reads Quantidade and ValorUnitario back once
 * the result is mrOk. A change in either edit leads to Recalcula, which keeps the read-only total
 * in step with the two inputs. Confirmar is the gate: the dialog stays open until both values are
 * above zero.
 */
#include "ufrmEditaProduto.h"
#include <algorithm>
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditaProduto::TfrmEditaProduto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmEditaProduto"));
    setWindowTitle(QStringLiteral("Seleção de Produtos"));
    auto* layout = new QVBoxLayout(this);
    lblProduto = new QLabel(QStringLiteral("PRODUTO: "), this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    layout->addWidget(lblProduto);
    auto* form = new QFormLayout;
    edtQuantidade = new TIntegerEdt(this);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtValorUnitario = new TValorUnitarioEdt(this);
    edtValorUnitario->setObjectName(QStringLiteral("edtValorUnitario"));
    edtTotal = NovoEditLeitura(this, "edtTotal", QStringLiteral("Total"));
    form->addRow(QStringLiteral("Quantidade"), edtQuantidade);
    form->addRow(QStringLiteral("Valor Unitário"), edtValorUnitario);
    form->addRow(QStringLiteral("Total"), edtTotal);
    layout->addLayout(form);
    connect(edtQuantidade, &TNumericEdtBase::OnChange, this, [this] { Recalcula(); });
    connect(edtValorUnitario, &TNumericEdtBase::OnChange, this, [this] { Recalcula(); });
    auto* botoes = new QHBoxLayout;
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    Liga(confirmar, &QPushButton::clicked, [this] { Confirmar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    botoes->addStretch(1);
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
}

void TfrmEditaProduto::setProduto(const QString& descricao, int quantidade,
                                  const ::ValorUnitario& valorUnitario) {
    lblProduto->setText(QStringLiteral("PRODUTO: ") + descricao);
    edtQuantidade->setValor(quantidade);
    edtValorUnitario->setValor(valorUnitario);
    // Called here so that the total matches the new pair whether or not the setters raise
    // OnChange.
    Recalcula();
}

int TfrmEditaProduto::Quantidade() const { return edtQuantidade->Valor(); }

::ValorUnitario TfrmEditaProduto::ValorUnitario() const { return edtValorUnitario->Valor(); }

// The quantity becomes a Currency so that the multiplication is done in decimal arithmetic; the
// double is used only for display. For example, 3 units at 2.50 give a total of 7.50.
void TfrmEditaProduto::Recalcula() {
    edtTotal->setText(regional::formatGrouped(
            ValorUnitario().totalLinha(Currency::fromInt(Quantidade())).toDouble(), 2));
}

void TfrmEditaProduto::Confirmar() {
    if (Quantidade() <= 0) {
        Local->MSG_OK(QStringLiteral("Informe a quantidade!"));
        edtQuantidade->setFocus();
        return;
    }
    // The leading :: is required: inside this class the bare name finds the member function, not
    // the type. The default-constructed value stands for zero, so negative values are refused too.
    if (ValorUnitario() <= ::ValorUnitario()) {
        Local->MSG_OK(QStringLiteral("Informe o valor unitário!"));
        edtValorUnitario->setFocus();
        return;
    }
    setModalResult(mrOk);
}
