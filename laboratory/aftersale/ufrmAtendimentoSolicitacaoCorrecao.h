#pragma once
#include "core/ufrmSimples.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
namespace db {
class Query;
}

// The back office's work list of sale-correction requests: listed by period,
// store and status; a request opens beside its sale in correction mode; the
// pop-up menu marks requests attended, rejected (with the reason and the
// requester's notification, through the request dialog) or open again, and
// registers an occurrence on the request's sale.
class TfrmAtendimentoSolicitacaoCorrecao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAtendimentoSolicitacaoCorrecao(QWidget* parent = nullptr);

    // The caption of the sale windows opened to carry out a correction.
    static const QString TituloVendaAtendimento;

    QLineEdit* edtInicio;
    QLineEdit* edtFim;
    QComboBox* cmbLoja;
    QComboBox* cmbStatus;
    QPushButton* btnFiltrar;
    QTreeWidget* LSV;
    QMenu* PopOpcoes;
    QAction* MarcarComoAtendida1;
    QAction* RejeitarAtendimento1;
    QAction* MarcarComoNoAtendida1;
    QAction* IncluirOcorrncia1;
    QLabel* lblTotalOS;
    db::Query* qrySolicitacoes;
    db::Query* qryDados;

    void btnFiltrarClick();
    void LSVDblClick();
    void MarcarComoAtendida1Click();
    void RejeitarAtendimento1Click();
    void MarcarComoNoAtendida1Click();
    void IncluirOcorrncia1Click();

protected:
    void FormShow() override;

private:
    // The list's selected request located in qrySolicitacoes; false (after
    // the message) when no row is selected.
    bool LocalizaSelecionada();
    void MontaLista();
    // Runs the status change of a pop-up item; true when the request changed.
    bool AlteraStatus(int idStatus, const QVariant& idUsuarioAtende, const QVariant& dsAtendimento);
};
