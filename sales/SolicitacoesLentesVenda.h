#pragma once
#include "VendaAtual.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace db {
class Query;
}

// The "Laboratório" page of the sale form: the sale's lens orders, each
// opened read only with Enter or a double click, and the button that starts a
// new one. The lens-order form belongs to a later subsystem and is opened by
// class name; until it is registered the button stays disabled.
class TSolicitacoesLentesVenda : public QWidget {
    Q_OBJECT
public:
    explicit TSolicitacoesLentesVenda(QWidget* parent = nullptr);

    // The sale whose orders are listed; set by the sale form before MontaSolicitacoes.
    VendaAtual Venda;

    QTreeWidget* lsvSolicitacoes;
    QPushButton* btnAdicionar;
    QLabel* lblLegenda;

    // Reloads the list of the sale's lens orders.
    void MontaSolicitacoes();
    void btnAdicionarClick();
    // The order of the row, in the lens-order form, read only.
    void AbreSolicitacao(QTreeWidgetItem* item);

    static constexpr const char* FormularioLentes = "TfrmSolicitacaoLentes";

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The lens-order form, created by its class name; throws when it cannot be.
    std::unique_ptr<QWidget> formularioLentes();
    void executa(const std::function<void()>& fn);
    db::Query* qrySolicitacoes;
};
