#pragma once
#include "core/ufrmSimples.h"

class QTreeWidget;

// Picks one of several products a search found; idProduto holds the pick.
class TfrmSelecaoBuscaProduto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmSelecaoBuscaProduto(QWidget* parent = nullptr);

    QTreeWidget*
            lsvProdutos; // "Código", "Referência", "Cód. Fornecedor", "Descrição"; data = idProduto
    int idProduto = 0;

    void Adiciona(int id, const QString& codigo, const QString& referencia,
                  const QString& codigoFornecedor, const QString& descricao);
    void Selecionar();
};
