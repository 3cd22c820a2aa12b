#pragma once
#include "Garantias.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TAbaHistoricoGarantia;
class TDadosSolicitacaoGarantia;

// The warranty requests of the user's stores: the list with its two search
// filters, the request's own data (on a sale or on a store's product), its
// attachments and notes, and the actions that move it through its statuses
// or give its sale a credit. Every write goes through the functions of
// Garantias.h, one transaction each.
class TfrmCadSolicitacaoGarantia : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadSolicitacaoGarantia(QWidget* parent = nullptr);

    // ---- list tab
    QComboBox* cbbFiltroDois;
    QLineEdit* EdtTextoLocalizaDois;
    QLabel* pnlTotal;

    // ---- toolbar
    QToolButton* tbOpcoes;
    QMenu* mnuOpcoes;
    QAction* AbrirVenda1;
    QAction* GerarCrditodeVenda1;
    QAction* CancelarCrditodeVenda1;
    QToolButton* tbDesativar;
    QToolButton* tbgFinalizar;

    // ---- inner tabs
    QWidget* tbsAnexos;
    TAbaHistoricoGarantia* tbsHistorico;

    // ---- "Dados": the request's own data
    TDadosSolicitacaoGarantia* fraDados;

    // ---- for what other parts of the program add to this form
    // The "Anexos" page, empty here.
    QWidget* PaginaAnexos() const { return tbsAnexos; }
    // The "Opções" drop-down of the toolbar.
    QMenu* MenuOpcoes() const { return mnuOpcoes; }
    // The request of the list's current row (0 when the list has none); the
    // list query holds its other fields.
    int SolicitacaoAtual() const;

    // ---- base hooks
    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetDelete() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void tbsListaShow() override;
    void tbsDadosShow() override;
    void btnLocalizaClick() override;

    // ---- status actions and the sale's credit
    void tbgFinalizarClick();
    void tbDesativarClick();
    void AbrirVenda1Click();
    void GerarCrditodeVenda1Click();
    void CancelarCrditodeVenda1Click();

signals:
    // The list's current row shows another request (0: none).
    void SolicitacaoAtualMudou(int idSolicitacao);

protected:
    void FormShow() override;

private:
    void montaLista();
    void montaDados();
    void montaBarra();
    void AtualizaTotal();
    void AvisaMudancaSolicitacao();
    void MostraBotoesStatus(bool visiveis);
    // After an action: browsing, the list queried again without criteria.
    void RecarregaAposAcao();

    int m_solicitacaoAvisada = -1;
};
