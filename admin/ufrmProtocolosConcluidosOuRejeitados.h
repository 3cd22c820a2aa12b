#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The requester's tickets that the IT department concluded or rejected: the
// requester approves or rejects the work done, or marks a rejection as read.
// The main window builds the list after login and shows the form only when it
// holds a ticket.
class TfrmProtocolosConcluidosOuRejeitados : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmProtocolosConcluidosOuRejeitados(QWidget* parent = nullptr);

    QLabel* lblConcluidos;
    QLabel* lblRejeitados;
    QTreeWidget*
            lsvProtocolos; // number, date, title, request-state name and code; data: idProtocolo
    QTreeWidget* lsvHistorico;
    QPushButton* btnAprovar;
    QPushButton* btnReprovar;
    QPushButton* btnLido;

    db::Query* qryProtocolos;
    db::Query* qryHistorico;
    db::StoredProc spAlteraStatus;
    db::StoredProc spHistorico;
    db::StoredProc spRejeicaoLida;

    // Columns of lsvProtocolos.
    enum { colNumero, colData, colTitulo, colStatus, colCodigoStatus };

    // Fills the ticket list; returns how many tickets it holds.
    Q_INVOKABLE int MontaProtocolos();
    // Fills the history of the selected ticket.
    void MontaHistorico();
    // Sets both states of the selected ticket; raises when it cannot.
    void AlteraStatusProtocolo(int idStatusProducao, int idStatusSolicitacao);
    // A history line for the selected ticket, dated with the server's clock and
    // signed with the user's corporate key; raises when it cannot be written.
    void InsereHistorico(const QString& dsHistorico);

    void btnAprovarClick();
    void btnReprovarClick();
    void btnLidoClick();
    void lsvProtocolosSelectItem();

protected:
    void FormShow() override;

private:
    QTreeWidgetItem* selecionado() const;
    void habilitaBotoes(bool lido, bool aprovarReprovar);
    // Reloads the list after an action; the history is cleared unless asked to keep it.
    void aposAcao(bool limpaHistorico);
    bool m_montado = false;
};
