#pragma once
#include "VendaAtual.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
namespace db { class Query; }

// The "Laboratório" page of the sale form: the sale's lens orders and the
// button that starts a new one. The lens-order form belongs to a later
// subsystem and is opened by class name; until it is registered the button
// stays disabled.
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

    static constexpr const char* FormularioLentes = "TfrmSolicitacaoLentes";

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Query* qrySolicitacoes;
};
