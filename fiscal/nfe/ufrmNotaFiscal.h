#pragma once
// The NF-e screen: the list of one store's notes ("Emissões") and the editor
// of one note ("Dados NFe": the CFOP band, the parties, the items and the
// "CONFIG. NFe" tab), with the SEFAZ actions through eNotas and the note's
// stock movement. The sale form reaches it through INotaFiscalVenda.
//
// The screen holds the tool bar, the CFOP band, the editor's states and the
// save, delete and copy of a note; each tab is a class of its own
// (TNotaFiscalEmissoes, TNotaFiscalPartes, TNotaFiscalItens,
// TNotaFiscalConfig) that knows the note only through Cabecalho.
#include "GravacaoNFe.h"
#include "core/BuscaPorTexto.h"
#include "core/NotaFiscalVenda.h"
#include "core/ufrmSimples.h"
#include "fiscal/enotas/Gateway.h"

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TNotaFiscalCabecalho;
class TNotaFiscalConfig;
class TNotaFiscalEmissoes;
class TNotaFiscalItens;
class TNotaFiscalPartes;
namespace db {
class Query;
}

class TfrmNotaFiscal : public TfrmSimples, public INotaFiscalVenda, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmNotaFiscal(QWidget* parent = nullptr);
    ~TfrmNotaFiscal() override;

    enum TOperacaoNota { ii, uu, dd, rr };

    // Operation code the screen tests itself.
    static constexpr int OpDuplicar = 100000151;

    // ---- state
    TOperacaoNota Op = rr;
    int ChaveID = 0;
    int idCFOP = 0;
    QString tmpCFOP;
    bool flCFOPDevol = false;
    bool flBusca = false;
    int idTransportadora = 0;
    // Where the gateway is; the installation's settings unless a test sets it.
    enotas::Configuracao Config;

    // ---- operations
    void DefineOperacao(TOperacaoNota op);
    void CarregaNota(int idNFe);
    void LimpaTela();
    void tbtGravarClick();
    void tbtExcluirClick();
    void mniDuplicarClick();
    void tbtNovaClick();
    void tbtAlterarClick();
    // ---- the CFOP band
    bool CarregaCFOP();
    void MontaCSOSN(int cdCRT);
    void edtCFOPChange();
    void edtCFOPEnter();
    void btnCFOPClick();

    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;
    bool EmiteNotaVenda(int idNFe, int idLoja) override;

    // ---- layout
    QTabWidget* pgcPrincipal;
    TNotaFiscalEmissoes* tbsEmissoes;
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

    // the CFOP band
    QWidget* pnlCabecalho;
    QLineEdit* edtCFOP;
    QToolButton* btnCFOP;
    QComboBox* cmbTipoMovimento;
    QPlainTextEdit* mmoDescricao;
    QComboBox* cmbRemetente;
    QComboBox* cmbCSOSN;
    QWidget* pnlCorpo; // parties, items and settings
    TNotaFiscalPartes* pgcPartes;
    QTabWidget* pgcNota;
    TNotaFiscalItens* tbsProdutos;
    TNotaFiscalConfig* tbsConfig;

    // What the tabs know of the note.
    TNotaFiscalCabecalho* Cabecalho;

protected:
    void FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaLayout();
    QWidget* montaDados();
    QWidget* montaCabecalho();
    void conecta();
    void ligaAbas();
    void habilitaCorpo(bool sim);
    nfe::NotaNFe notaDoEditor() const;
    // The checks of a save, in their order; false after the refusal.
    bool validaNota();
    void aposAcao();
    std::unique_ptr<db::Query> m_qryCFOP; // the CFOP row CarregaCFOP left open
    bool m_pronto = false;                // the controls exist
};
