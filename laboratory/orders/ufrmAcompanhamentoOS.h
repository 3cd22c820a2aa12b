#pragma once
#include "TramitesOS.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QPushButton;
class TFiltroOS;

// Where the stores and the agency follow their service orders: the store
// sends an order back for checking on to pick-up or to the agency, or back a
// step with a justification, and records the delivery to the customer.
class TfrmAcompanhamentoOS : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAcompanhamentoOS(QWidget* parent = nullptr);

    // One listed order, as the actions read it.
    struct Linha {
        lab::OSListada os;
        int idAtividade = 0;
        bool flPresente = false;
        qint64 idResponsavel = 0;
        qint64 idAnterior = 0, idProxima = 0, idAgencia = 0, idUltima = 0;
        QString nmAnterior, nmProxima, nmAtividade, nmPaciente, nmLoja, nmUnidade;
    };

    bool SomenteAtividadeAgencia = false;

    TFiltroOS* Filtro;
    QCheckBox* ChkExibirConcluidas; // the panel's
    QPushButton* btnFiltrar;
    QTreeWidget* LSV;
    QLabel* lblTotalCancelada;
    QLabel* lblTotalOS;
    QToolButton* tbModificar;
    QToolButton* tbAgencia;
    QToolButton* tbRejeitar;
    QToolButton* tbConfirmar;
    QMenu* pmnLista;
    QAction* Visualizar;
    QAction* Alterar;

    void MontaSolicitacao();
    void ExecutaTramite(lab::TramiteEntrega acao);
    void VisualizarClick();
    void AlterarClick();
    // The selected order (nullptr when none).
    const Linha* Selecionada() const;

protected:
    void FormShow() override;
    // What the user's operations allow here (agency user or not, "Alterar",
    // the moves); run again when they change while the form is open.
    void AplicaPermissoes();
    void MontaAtividades();

private:
    void AbreSolicitacao(bool altera);
    db::Query qrySolicitacoes;
    QList<Linha> m_linhas;
};
