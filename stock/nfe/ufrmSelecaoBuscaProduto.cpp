/*
 * Settles a product code that matches several products. Rows are added one at a time through
 * Adiciona, and the id of the chosen one is left in idProduto when the form closes with mrOk.
 * Double click and the select button both go through Selecionar, the one place that stores the id
 * and reports success; cancelling closes with mrCancel and leaves idProduto as it was.
 */
#include "ufrmSelecaoBuscaProduto.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmSelecaoBuscaProduto::TfrmSelecaoBuscaProduto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmSelecaoBuscaProduto"));
    setWindowTitle(QStringLiteral("Produtos encontrados "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
            QStringLiteral("O CÓDIGO DIGITADO ESTÁ ASSOCIADO A MAIS DE UM PRODUTO:"), this));
    lsvProdutos = NovaLista(this, "lsvProdutos",
                            {QStringLiteral("Código"), QStringLiteral("Referência"),
                             QStringLiteral("Cód. Fornecedor"), QStringLiteral("Descrição")});
    Liga(lsvProdutos, &QTreeWidget::itemDoubleClicked, [this] { Selecionar(); });
    layout->addWidget(lsvProdutos, 1);
    auto* botoes = new QHBoxLayout;
    auto* selecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    selecionar->setObjectName(QStringLiteral("btnSelecionar"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    Liga(selecionar, &QPushButton::clicked, [this] { Selecionar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    botoes->addStretch(1);
    botoes->addWidget(selecionar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    resize(640, 300);
}

void TfrmSelecaoBuscaProduto::Adiciona(int id, const QString& codigo, const QString& referencia,
                                       const QString& codigoFornecedor, const QString& descricao) {
    auto* i = new QTreeWidgetItem(lsvProdutos, {codigo, referencia, codigoFornecedor, descricao});
    // The id travels with the row under column 0 and Qt::UserRole, out of sight; Selecionar has to
    // read the same column and role.
    i->setData(0, Qt::UserRole, id);
}

void TfrmSelecaoBuscaProduto::Selecionar() {
    QTreeWidgetItem* i = lsvProdutos->currentItem();
    // Without a current row the form stays open and idProduto is not touched, so mrOk is only
    // reported with a pick behind it.
    if (!i) {
        Local->MSG_OK(QStringLiteral("Selecione um dos produtos listados!"));
        return;
    }
    idProduto = i->data(0, Qt::UserRole).toInt();
    setModalResult(mrOk);
}
