#pragma once
#include "TramitesOS.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFiltroOS;

// The laboratory's and the stores' watch list of service orders: the orders
// the user may see, by store, unit, requester, centre, activity, status, code
// and request day; from it an order is viewed or changed, rejected back to its
// requester, or given an observation.
class TfrmMonitoramentoSolicitacoes : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmMonitoramentoSolicitacoes(QWidget* parent = nullptr);

    TFiltroOS* Filtro;
    QCheckBox* chkVendasAutorizadas;
    QCheckBox* chkCanceladas;
    QPushButton* Button1;
    QTreeWidget* LSV;
    QToolButton* tbVisualizar;
    QToolButton* tbModificar;
    QToolButton* tbProduto;
    QToolButton* tbRejeitar;
    QToolButton* btnObservacao;
    QLabel* lblTotalOS;
    QLabel* lblTotalCancelada;

    // The list's columns.
    enum Coluna {
        ColImagem,
        ColCentro,
        ColOS,
        ColVenda,
        ColLente,
        ColData,
        ColLoja,
        ColUnidade,
        ColStatus,
        ColAtividade,
        ColSolicitante,
        ColCliente
    };

    void MontaSolicitacoes();
    void tbVisualizarClick();
    void tbModificarClick();
    void tbProdutoClick();
    void tbRejeitarClick();
    void btnObservacaoClick();
    void LSVColumnClick(int coluna);

protected:
    void FormShow() override;

private:
    void LSVChange();
    // The buttons the user's laboratory operations open; run again when
    // they change while the form is open.
    void AplicaPermissoes();
    // The selected order as listed, or nothing (after saying so).
    std::optional<lab::OSListada> Selecionada(const QString& semSelecao);
    void AbreSolicitacao(bool altera);
    db::Query qryDados;
};
