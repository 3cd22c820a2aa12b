#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "platform/db/Currency.h"
#include "receivables/ledger/Carne.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TAbaLinhas;
class TButtonedEdit;
class TFloatEdt;
class TIntegerEdt;

// Duplicatas: debts of a customer towards a store that belong to no sale,
// optionally tied to an NF-e the store issued, paid in instalments like a
// sale on store credit. A new duplicata is saved with its plan of instalments
// in one transaction; while it is changed, the boletos of ticked instalments
// are generated, cancelled and printed. Its status, agreements, history and
// the collection staff's notes are on the detail pages.
class TfrmCadDuplicata : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadDuplicata(QWidget* parent = nullptr);

    // The instalments page's statement: duplicata :idDono's instalments with
    // their latest boleto, by due date.
    static QString SqlParcelas();

    // ---- "Informações"
    QLineEdit* edtCodigo;
    QComboBox* cmbTipo;
    QLabel* Label9;
    QLineEdit* edtCPF;
    TButtonedEdit* bedtNome;
    QDateEdit* dtpEmissao;
    QComboBox* cmbVendedor;
    QComboBox* cmbLoja;
    QComboBox* cmbConvenio;
    QCheckBox* chkMapaVendas;
    QLabel* lblNfe;
    TIntegerEdt* edtNumNfe;
    QPlainTextEdit* mmoObservacao;
    // The plan and the boletos.
    QWidget* Panel2;
    QDateEdit* dedtVencimento;
    TFloatEdt* fedtValor;
    TIntegerEdt* iedtQtParcelas;
    QLabel* Label8;
    // The instalments: the plan of a new duplicata, the written ones of a
    // saved one, ticked for the boleto actions.
    TAbaLinhas* tbsFaturas;
    QTreeWidget* lsvFaturas; // the page's list
    QToolButton* btnGeraBoleto;
    QMenu* PopBoleto;
    QAction* menuGerarBoleto;
    QAction* menuCancelarBoleto;
    QPushButton* btnImpBoleto;
    // ---- "Outros"
    QWidget* tbsOutros;
    QLineEdit* edtStatus;
    QPushButton* btnAtivarVenda;
    QPushButton* btnCancelarVenda;
    QPushButton* btnNegociar;
    // ---- "Cobrança"
    QWidget* tsHistoricoCobranca;
    QTreeWidget* lsvCobranca;
    QPushButton* Button7;
    QToolButton* tbtHistorico;

    // Operation that lets a duplicata with agreements be cancelled.
    static constexpr int OperacaoCancelaComAcordo = 100000077;

    // Hooks.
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

    // Handlers.
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void tbtExcluiClick() override;
    void cmbTipoChange();
    void edtCPFKeyDown();
    void bedtNomeRightButtonClick();
    void chkMapaVendasClick();
    void edtNumNfeExit();
    void GeraPlano();
    void ListaFaturas();
    void menuGerarBoletoClick();
    void menuCancelarBoletoClick();
    void btnImpBoletoClick();
    void tbsOutrosShow();
    void btnNegociarClick();
    void btnAtivarVendaClick();
    void btnCancelarVendaClick();
    void tbtHistoricoClick();
    void tsHistoricoCobrancaShow();
    void Button7Click();

    // State the tests and the detail pages read.
    int idPessoa() const { return m_idPessoa; }
    int idStatus() const { return m_idStatus; }
    int idNfe() const { return m_idNfe; }
    // The sum of the instalment values listed.
    Currency TotalLista() const;

protected:
    void FormShow() override;

private:
    void montaInformacoes();
    void montaOutros();
    void montaCobranca();
    TAbaLinhas* criaAbaFaturas(QWidget* pai);
    void mostraBotoesBoleto(bool visiveis);
    void habilitaCamposPlano(bool habilitados);
    void preencheParametros(db::StoredProc& sp);
    void mostraStatus();
    void montaComboLoja(int idLoja);
    void montaComboVendedor(int idVendedor);
    void montaComboConvenio(int idConvenio);
    void defineCliente(int id, const QString& nome, const QString& documento);
    void atualizaTotal();
    bool escreveEvento(int tipo, const QString& texto);

    db::Query* qryAux;
    int m_idPessoa = 0;
    int m_idStatus = 0;
    int m_idNfe = 0;
    int m_idLojaLista = 0;
};
