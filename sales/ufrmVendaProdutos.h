#pragma once
#include "database/Procedures.h"
#include "core/Geral.h"
#include "core/VendaPessoa.h"
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "ProdutosVenda.h"
#include "VendaAtual.h"
#include "VendaCabecalho.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QMap>
#include <optional>

class QAction;
class QComboBox;
class QDate;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TButtonedEdit;
class TSolicitacoesLentesVenda;
class TVendaCabecalho;
class TVendaFaturamentoAba;
class TVendaOutrosAba;
class TVendaPagamentosAba;
class TVendaProdutosAba;
class TFloatEdt;
class TPercentualValor;
class TIntegerEdt;
class QTreeWidget;

// The sale entry: the list of the user's sales and, on "&Detalhes", the
// header (customer, date, sellers, plan, unit, sale and collection types,
// payee, guarantors) saved in one transaction, and the tabs of what belongs
// to the sale. Person registrations opened from here hand the chosen
// customer back through IVendaPessoa.
//
// The form is cut in units by concern: ufrmVendaProdutos.cpp (layout, list,
// header save, events), VendaCliente.cpp (customer and guarantors),
// VendaOutros.cpp (status, client-brand seller, fiscal key, warranty link).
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
    int idLogradouro = 0;
    int idPessoa = 0;
    int idAvalista1 = 0;
    int idAvalista2 = 0;
    int QtdDiasRetroativo = 0;
    bool flNegativada = false;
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

    // ---- tabs
    TVendaProdutosAba* tbsProduto;
    TVendaPagamentosAba* TabSheet1; // "Pagamento"
    TVendaFaturamentoAba* tbsFaturamento;
    QWidget* tbsPedido; // "Laboratório"
    TVendaOutrosAba* TabSheet2; // "Outros"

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
    QLabel* lblNegativada;

    QTabWidget* pgcCliente;
    QWidget* tbsCliente;
    QWidget* tbsEmpresa;
    QWidget* tbsEndereco;
    QWidget* tbsAvalistas;
    // "CLIENTE (F6)"
    QLineEdit* edtCPF;
    QToolButton* btnLocalizaCPF;
    QLineEdit* edtRG;
    QLineEdit* edtNome;
    QLineEdit* medtNascimento;
    QLineEdit* edtSexo;
    QLineEdit* edtEstadoCivil;
    QLineEdit* edtOcupacao;
    QLineEdit* edtNaturalidade;
    QLineEdit* medtCelular1;
    QLineEdit* medtCelular2;
    QLineEdit* medtTelefoneFixo;
    QLineEdit* edtEmail;
    QLineEdit* edtApelido;
    QLineEdit* edtPai;
    QLineEdit* edtMae;
    QLineEdit* edtRemuneracao;
    QLineEdit* edtEmpresa;
    QLineEdit* medtTelefoneEmpresa;
    // "EMPRESA (F7)"
    QLineEdit* edtCNPJ;
    QToolButton* btnLocalizaCNPJ;
    QLineEdit* edtNomeFantasia;
    QLineEdit* edtRazaoSocial;
    QLineEdit* medtCelular1PJ;
    QLineEdit* medtCelular2PJ;
    QLineEdit* medtTelefoneFixoPJ;
    QLineEdit* edtEmailPJ;
    // "ENDEREÇO (F8)"
    QLineEdit* edtLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QLineEdit* edtBairro;
    QLineEdit* edtMunicipio;
    QLineEdit* edtCEP;
    // "AVALISTAS (F9)": one group per guarantor.
    struct Avalista {
        QGroupBox* grupo;
        TButtonedEdit* bedtNome;
        QLineEdit* edtCPF;
        QLineEdit* medtCelular1;
        QLineEdit* medtCelular2;
        QLineEdit* medtTelefoneFixo;
        QLineEdit* edtEndereco;
        QToolButton* btnLimpa;
    };
    Avalista Avalista1;
    Avalista Avalista2;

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

    // ---- "Laboratório": the sale's lens orders
    TSolicitacoesLentesVenda* fraSolicitacoes;
    void MontaSolicitacoes();
    // The sale of the list row; idVenda 0 when the list is closed or empty.
    VendaAtual VendaDaLista() const;
    // The list row's fields the tabs read through the sale's header.
    TVendaCabecalho::Venda DadosDaLinha() const;
    // A saved sale is shown and not being edited.
    bool Navegando() const;
    // What the tabs know of the sale.
    TVendaCabecalho* Cabecalho;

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

    void VerificaBotoes();
    void LimpaCabecalho();
    void AvisaCreditoCliente();

    // ---- customer (VendaCliente.cpp)
    void MontaDadosPessoa(int idPessoaChave) override;
    void LimpaCamposPessoa();
    bool VerificaCamposPF();
    bool VerificaCamposPJ();
    void BuscaCPF();
    void BuscaCNPJ();
    void MontaAvalistas(int idAvalista1, int idAvalista2);
    void AplicaTipoCliente();
    void AbreCadastroPessoa(bool fisica);
    void LocalizaAvalista(int numero);
    void LimpaAvalista(int numero);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montaTela();
    void montaCabecalho();
    void montaDados();
    void montaCliente();
    void montaEmpresa();
    void montaEndereco();
    void montaAvalistas();
    void ligaEventos();
    void LigaChecagemTelefones();
    void parametros(db::StoredProc& sp);
    void MontaUnidades(int idLoja, int idUnidade);
    void pgcDadosChange();
    Avalista& avalista(int numero) { return numero == 1 ? Avalista1 : Avalista2; }
    void MostraAvalista(Avalista& a, const QString& nome, const QString& cpf, const QString& c1, const QString& c2,
                        const QString& fixo, const QString& endereco);

    bool m_semAlteracoes = false;
};
