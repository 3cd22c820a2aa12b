#pragma once
// The NF-e screen: the list of one store's notes ("Emissões") and the editor
// of one note ("Dados NFe": the CFOP and parties, the items with their taxes
// and the "CONFIG. NFe" tab), with the SEFAZ actions through eNotas and the
// note's stock movement. The sale form reaches it through INotaFiscalVenda.
//
// The form is cut in units by concern: ufrmNotaFiscal.cpp (layout, states,
// save, delete, copy), NotaFiscalCabecalho.cpp (CFOP, parties, referenced
// key), NotaFiscalItens.cpp (items and totals), NotaFiscalEmissoes.cpp (list
// and SEFAZ actions).
#include "GravacaoNFe.h"
#include "core/BuscaPorTexto.h"
#include "core/NotaFiscalVenda.h"
#include "core/ufrmSimples.h"
#include "fiscal/enotas/Gateway.h"

#include <QDate>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class RadioGroup;
class TDecimalEdt;
class TIntegerEdt;
namespace db { class Query; }

class TfrmNotaFiscal : public TfrmSimples, public INotaFiscalVenda, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmNotaFiscal(QWidget* parent = nullptr);
    ~TfrmNotaFiscal() override;

    enum TOperacaoNota { ii, uu, dd, rr };

    // Operation codes the screen tests itself.
    static constexpr int OpGerarMovimento = 100000109;
    static constexpr int OpDuplicar = 100000151;
    static constexpr int OpInutilizarFaixa = 100000152;
    static constexpr int OpImpostoManual = 100000160;
    // What a new note starts with: freight modality 6 (no transport) and
    // payment kind 17 (no payment).
    static constexpr int ModalidadeFretePadrao = 6;
    static constexpr int FormaPagamentoPadrao = 17;
    // The pause between the send and the consult of a sale's note.
    static inline int PausaConsultaVendaMs = 7000;

    // ---- state
    TOperacaoNota Op = rr;
    int ChaveID = 0;
    int idCFOP = 0;
    QString tmpCFOP;
    bool flCFOPDevol = false;
    bool flBusca = false;
    int idEmitente = 0;
    int idLojaO = 0;
    QString cdCNPJO;
    int idDestinatario = 0;
    QString cdCNPJD;
    bool flPessoaFisica = false;
    int cdTipoDoc = 0;
    int idTransportadora = 0;
    QDate DtDe, DtAte;
    nfe::ProdutosNota ProdutosNota;
    // The product found by "Código:" of the item editor.
    struct ProdutoItem {
        int idProdutoLoja = 0;
        int idProduto = 0;
        QString cdProduto, cdReferencia, dsProduto;
        Currency vlBruto;
        int qtAtual = 0;
        bool flSemContagem = false;
    } Produto;
    // Where the gateway is; the installation's settings unless a test sets it.
    enotas::Configuracao Config;

    // ---- operations (5.126)
    void MontaEmissoes(bool SelecionaID);
    void MontaFiltroLoja(int idLoja);
    void DefineOperacao(TOperacaoNota op);
    void CarregaNota(int idNFe);
    void LimpaTela();
    void MontaModalidadeFrete(int id);
    void MontaFormaPagamento(int id);
    void tbtGravarClick();
    void tbtExcluirClick();
    void mniDuplicarClick();
    void tbtNovaClick();
    void tbtAlterarClick();
    // ---- header (5.132)
    bool CarregaCFOP();
    void MontaCSOSN(int cdCRT);
    bool CarregaEmitente();
    bool CarregaDestinatarioPJ();
    bool CarregaDestinatarioPF();
    void LocalizaChaveDocumento();
    void edtCFOPChange();
    void edtCFOPEnter();
    void btnCFOPClick();
    void edtEmitenteEnter();
    void btnEmitenteClick();
    void edtDestinoPJEnter();
    void btnDestinoPJClick();
    void edtDestinoPFEnter();
    void btnDestinoPFClick();
    void edtChaveChange();
    // ---- items (5.127)
    void LocalizaProduto();
    void AdicionaProduto(int idProdutoLoja);
    void LimpaItem();
    void HabilitaImpostosItem();
    void MontaListaProdutos();
    void CalculaTotais();
    void MontaCSTIPI();
    void edtCodigoEnter();
    void btnProdutoClick();
    void btnAddClick();
    void RemoveItemSelecionado();
    void AlteraImpostosSelecionado();
    // ---- list and SEFAZ actions (5.128, 5.129)
    void btnBuscarClick();
    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;
    void tbtEnviarClick();
    void tbtConsultarClick();
    void tbtDANFEClick();
    void mniNovaCartaClick();
    void mniImprimirCartaClick();
    void tbtCancelarNFeClick();
    void tbtInutilizarClick();
    void mniInutilizarFaixaClick();
    void mniGerarMovimentoClick();
    void EnviarNota_Venda();
    void ConsultarNota_Venda();
    void GeraMovimento(int idNFe);
    bool CancelaNotaData_RemoviMovimentos(int idNFe);

    bool EmiteNotaVenda(int idNFe, int idLoja) override;

    // ---- layout
    QTabWidget* pgcPrincipal;
    QWidget* tbsEmissoes;
    QWidget* tbsDados;
    QToolButton* tbtNova;
    QToolButton* tbtAlterar;
    QToolButton* tbtExcluir;
    QToolButton* tbtCancelar;
    QToolButton* tbtGravar;
    QToolButton* tbtEnviar;
    QToolButton* tbtConsultar;
    QToolButton* tbtDANFE;
    QToolButton* tbtCCe;
    QAction* mniNovaCarta;
    QAction* mniImprimirCarta;
    QToolButton* tbtCancelarNFe;
    QToolButton* tbtInutilizar;
    QToolButton* tbtOutros;
    QAction* mniGerarMovimento;
    QAction* mniDuplicar;
    QAction* mniInutilizarFaixa;
    QPushButton* btnPreverNFe;
    QPushButton* btnPreverXML;
    QPushButton* btnVerificar;

    // "Emissões": the search options, in the order of cmbFiltro.
    enum FiltroEmissoes { FiltroCodigo = 0, FiltroChave = 1, FiltroData = 2, FiltroSituacao = 3 };
    QComboBox* cmbFiltro;
    QLineEdit* edtPesquisa;
    QComboBox* cmbLoja;
    QPushButton* btnBuscar;
    QTreeWidget* lsvEmissoes;
    QAction* mniCopiarID;

    // header band
    QWidget* pnlCabecalho;
    QLineEdit* edtCFOP;
    QToolButton* btnCFOP;
    QComboBox* cmbTipoMovimento;
    QPlainTextEdit* mmoDescricao;
    QComboBox* cmbRemetente;
    QComboBox* cmbCSOSN;
    QWidget* pnlCorpo; // parties, items and settings
    QTabWidget* pgcPartes;
    QWidget* tbsEmitente;
    QWidget* tbsDestinoPJ;
    QWidget* tbsDestinoPF;
    struct CamposEmpresa {
        QLineEdit* edtCodigo;
        QToolButton* btnCodigo;
        QLineEdit *edtIE, *edtCodCidade, *edtCNPJ, *edtFantasia, *edtRazao, *edtLogradouro, *edtNumero, *edtComplemento,
            *edtMunicipio, *edtUF, *edtBairro, *edtCEP, *edtCodUF;
    };
    CamposEmpresa Emitente;
    CamposEmpresa DestinoPJ;
    RadioGroup* rgTipoDestinatario;
    QLineEdit* edtContribuinte;
    struct CamposPessoa {
        QLineEdit* edtCodigo;
        QToolButton* btnCodigo;
        QLineEdit *edtAniversario, *edtCodCidade, *edtCPF, *edtNome, *edtLogradouro, *edtNumero, *edtComplemento, *edtMunicipio,
            *edtCodUF, *edtUF, *edtBairro, *edtCEP;
    };
    CamposPessoa DestinoPF;
    QTabWidget* pgcNota;
    QWidget* tbsProdutos;
    QWidget* tbsConfig;

    // "PRODUTOS"
    QLineEdit* edtCodigo;
    QToolButton* btnProduto;
    QLineEdit* edtDescricao;
    TIntegerEdt* edtQtde;
    TDecimalEdt* edtValor;
    TDecimalEdt* edtDesconto;
    TDecimalEdt* edtOutros;
    TDecimalEdt* edtBaseICMS;
    TDecimalEdt* edtICMS;
    TDecimalEdt* edtIPI;
    QComboBox* cmbCSTIPI;
    QLineEdit* edtEnqIPI;
    TDecimalEdt* edtFrete;
    TDecimalEdt* edtBaseST;
    TDecimalEdt* edtICMSST;
    QComboBox* cmbModalidadeST;
    TDecimalEdt* edtMVAST;
    QPushButton* btnAdd;
    QToolButton* btnLimpaItem;
    QTreeWidget* lsvProdutos;
    QLabel* lblQtProdutos;
    QLabel* lblQtPecas;
    QLabel* lblVlTotal;

    // "CONFIG. NFe"
    QPlainTextEdit* mmoInfAdicionais;
    TDecimalEdt* edtDescontoNota;
    QLabel* lblChave;
    QLineEdit* edtChave;
    QLabel* imgChaveValida;
    QLabel* imgChaveInvalida;
    QLabel* lblTipoDoc;
    QComboBox* cmbTipoDoc;
    QLabel* lblCredito;
    TDecimalEdt* edtCredito;
    QComboBox* cmbModalidadeFrete;
    QComboBox* cmbFormaPagamento;
    QGroupBox* grpImposto;
    TDecimalEdt *edtBaseICMSNota, *edtVlICMS, *edtVlFCP, *edtVlFCPST, *edtTotalProdutos, *edtTotalNota, *edtTotalIPI,
        *edtVlFrete, *edtVlOutros, *edtVlICMSST, *edtVlSeguro;

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaLayout();
    QWidget* montaEmissoes();
    QWidget* montaDados();
    QWidget* montaCabecalho();
    QWidget* montaEmpresa(CamposEmpresa& c, const char* prefixo, QWidget* extra);
    QWidget* montaPessoa();
    QWidget* montaProdutos();
    QWidget* montaConfig();
    void conecta();
    void tbsConfigShow();
    void habilitaCorpo(bool sim);
    void limpaEmpresa(CamposEmpresa& c, bool comCodigo, bool comCNPJ = true);
    void limpaPessoa(bool comCodigo);
    void mostraEmpresa(CamposEmpresa& c, db::Query& q);
    nfe::NotaNFe notaDoEditor() const;
    void gravaNoEditor();
    void selecionaNaLista();
    void aposAcao();
    // The selected row's values; false (after "Nenhum registro selecionado!") when none.
    struct Linha {
        int idNFe = 0;
        QString cdNFe, cdSerie, dsIDNota, chNFe;
        int idSituacao = 0;
        int idLojaOrigem = 0;
        QString EmpresaENotas;
        bool flENotas = false;
    };
    static void leLinha(const QTreeWidgetItem* it, Linha& l);
    bool linhaSelecionada(Linha& l) const;
    bool linhaDaNota(int idNFe, Linha& l) const;
    void enviar(const Linha& l, const QString& mensagemSucesso, bool recarrega);
    void consultar(const Linha& l, bool recarregaNaEspera);
    // Runs `fn` with the button's caption "Aguarde..." and puts it back after.
    void aguarde(QToolButton* botao, const std::function<void()>& fn);
    void abreDanfe(QToolButton* botao);
    std::unique_ptr<db::Query> m_qry;  // look-ups
    std::unique_ptr<db::Query> m_qryCFOP;  // the CFOP row CarregaCFOP left open
    std::unique_ptr<db::Query> m_qryEmissoes;
    bool m_lojasMontadas = false;
    bool m_modalidadesMontadas = false;
    bool m_formasMontadas = false;
    bool m_pronto = false; // the controls exist
};
