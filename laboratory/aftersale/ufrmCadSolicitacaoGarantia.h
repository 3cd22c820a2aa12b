#pragma once
#include "Garantias.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TAbaHistoricoGarantia;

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

    // ---- the request's own data
    QLineEdit* edtDataSolicitacao;
    QLineEdit* edtNnSolicitacao;
    QComboBox* cmbStatus;
    QComboBox* cmbTipo;
    QLabel* lblCodigo;
    QLineEdit* edtCodigoVenda;
    QAction* edtCodigoVendaLeftButton;
    QAction* edtCodigoVendaRightButton;
    QLabel* lblNome;
    QLineEdit* edtNome;
    QComboBox* cmbProduto;
    QLabel* lblRazaoInformada;
    QLineEdit* edtLoja;
    QLabel* lblTipoOcorrencia;
    QComboBox* cbbTipoOcorrencia;
    QListWidget* chkPartesOculos;
    QListWidget* chkTiposAvarias;
    QPlainTextEdit* mmoObservacao;
    QPlainTextEdit* mmoObservacaoGarantia;

    // The request on screen: sale, supplier invoice, store and product (0:
    // none), the invoice's access key, and the status it was loaded with.
    int idVenda = 0;
    int idNota = 0;
    int idLoja = 0;
    int idProduto = 0;
    QString chNota;
    int idStatusAnterior = 0;
    QString nmStatusAnterior;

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

    // ---- the request's data
    void cmbTipoChange();
    void edtCodigoVendaEnter();
    void edtCodigoVendaLeftButtonClick();
    void edtCodigoVendaRightButtonClick();
    // Fills the product list from the sale with this code (type 1) or the
    // product with this code in the form's store (other types).
    void ConsultaVenda(const QString& cdVenda);
    void ConsultaProduto(const QString& cdProduto);
    void MostraConsulta(const QString& codigo);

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
    // Status, code, name and products as the operation in progress wants them.
    void ReiniciaCampos();
    void MarcaItens(QListWidget* lista, const QString& sql, const QString& coluna);
    void MontaChecklists(bool comMarcas);
    void MontaOcorrencias();
    void OfereceCadastrosFaltantes();
    void MostraBotoesStatus(bool visiveis);
    bool TipoVenda() const;
    garantias::Dados DadosDaTela() const;
    // After an action: browsing, the list queried again without criteria.
    void RecarregaAposAcao();
    // Opens the sale form on the sale with this code.
    void AbreVenda(const QString& cdVenda);

    db::Query* qryDados;
    db::Query* qryConsulta;
    // The code the products on screen were looked up with.
    QString m_codigoConsultado;
    int m_solicitacaoAvisada = -1;
};
