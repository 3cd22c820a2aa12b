#pragma once
#include "VendaAtual.h"
#include "VendaCabecalho.h"
#include "core/VendaPessoa.h"
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "database/Procedures.h"

class QAction;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TSolicitacoesLentesVenda;
class TVendaCliente;
class TVendaFaturamentoAba;
class TVendaOutrosAba;
class TVendaPagamentosAba;
class TVendaProdutosAba;

// The sale entry: the list of the user's sales and, on "&Detalhes", the
// header (customer, date, sellers, plan, unit, sale and collection types,
// payee, guarantors) saved in one transaction, and the tabs of what belongs
// to the sale. Person registrations opened from here hand the chosen
// customer back through IVendaPessoa.
//
// The form holds the list, the header and its save; each tab is a class of
// its own (TVendaProdutosAba, TVendaPagamentosAba, TVendaFaturamentoAba,
// TSolicitacoesLentesVenda, TVendaOutrosAba, and TVendaCliente for the
// customer pages of "Dados") that knows the sale only through Cabecalho.
class TfrmVendaProdutos : public TfrmCad_SPMestreDetalhe, public IVendaPessoa {
    Q_OBJECT
    Q_PROPERTY(bool flCorrecaoSolicitacao MEMBER flCorrecaoSolicitacao)
public:
    explicit TfrmVendaProdutos(QWidget* parent = nullptr);
    ~TfrmVendaProdutos() override;

    // Operation codes the form tests itself.
    static constexpr int OpAlterarFaturada = 100000084;
    static constexpr int OpNotaFiscalEletronica = 100000247;
    static constexpr int OpDataRetroativa = 100000264;
    // The partner plan a new sale starts with: "SEM CONVÊNIO" of the lookup rows.
    static constexpr int ConvenioPadrao = database::SemConvenio;
    // The users of this job function are the home sellers.
    static constexpr int FuncaoConsultor = 16;

    // ---- state
    bool PermissaoEspecial = false;
    int QtdDiasRetroativo = 0;
    // Correction mode, set by the opener; ends with the next successful header save.
    bool flCorrecaoSolicitacao = false;

    db::Query* qryAux; // lookups and checks

    // ---- header panel of "&Detalhes"
    QFrame* Panel1;
    QLabel* lblCodigo;
    QLabel* lblCliente;
    QLabel* lblCPFCNPJ;
    QLabel* lblLoja;
    QLabel* lblDtVenda;
    QLabel* lblTotal;

    // ---- "Dados"
    QLineEdit* edtnnVenda;
    QComboBox* cmbTipo;
    QDateTimeEdit* dedtVenda;
    QComboBox* cmbUnidade;
    QComboBox* cmbConvenio;
    QComboBox* cmbConsultor;
    QComboBox* cmbVendedor;
    QComboBox* cmbTipoVenda;
    QLineEdit* edtFavorecido;
    QComboBox* cmbTipoPagamento;
    QLineEdit* edtStatusAdimplencia;
    TVendaCliente* pgcCliente;

    // ---- the tabs
    TVendaProdutosAba* tbsProduto;
    TVendaPagamentosAba* TabSheet1; // "Pagamento"
    TVendaFaturamentoAba* tbsFaturamento;
    QWidget* tbsPedido; // "Laboratório": the sale's lens orders
    TSolicitacoesLentesVenda* fraSolicitacoes;
    TVendaOutrosAba* TabSheet2; // "Outros"

    // What the tabs know of the sale.
    TVendaCabecalho* Cabecalho;

    // ---- tool bar
    QToolButton* tbtOpcoes;
    QAction* actOpcoes; // its place on the tool bar: shown with "&Detalhes" only
    QMenu* popOpcoes;
    QAction* mniLinkGarantia;
    QAction* mniImprimirFicha;
    QToolButton* tbtHistorico;
    QAction* mniHistoricoVenda;
    QAction* mniHistoricoFatura;
    QToolButton* tbtSolicitacao;
    QAction* mniCorrecaoVenda;

    // The sale of the list row; idVenda 0 when the list is closed or empty.
    VendaAtual VendaDaLista() const;
    // The list row's fields the tabs read through Cabecalho.
    TVendaCabecalho::Venda DadosDaLinha() const;
    // A saved sale is shown and not being edited.
    bool Navegando() const;
    void MontaSolicitacoes();

    // ---- hooks
    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void tbtExcluiClick() override;
    void tbsListaShow() override;
    void tbsDadosShow() override;

    void MontaDadosPessoa(int idPessoaChave) override;
    void AplicaTipoCliente();
    void VerificaBotoes();
    void LimpaCabecalho();
    void AvisaCreditoCliente();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montaTela();
    void montaBarra();
    void montaLegenda();
    void montaCabecalho();
    void montaDados();
    void montaAbas();
    void ligaEventos();
    void parametros(db::StoredProc& sp);
    void MontaUnidades(int idLoja, int idUnidade);
    void pgcDadosChange();
    // A new sale: today's date in the user's shop, nobody chosen yet.
    void IniciaInclusao();
};
