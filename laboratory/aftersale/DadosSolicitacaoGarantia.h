#pragma once
#include "Garantias.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TfrmCad;
namespace db {
class Query;
}

// The "Dados" page of the warranty request form: the request's own data, on
// a sale of the user's stores (looked up by the sale's code) or on a store's
// product (with its latest supplier invoice), the parts and damages ticked,
// and the notes of the store and of the warranty desk. It reads a request
// from the list's row and hands the form what a save writes.
class TDadosSolicitacaoGarantia : public QWidget {
    Q_OBJECT
public:
    // The page follows its form's operation (inserting, editing, browsing).
    explicit TDadosSolicitacaoGarantia(TfrmCad& form, QWidget* parent = nullptr);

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

    // The lists of types, statuses, parts and damages.
    void MontaListas();
    // The request of the list's current row (`idSolicitacao` its key).
    void Mostra(db::Query& linha, int idSolicitacao);
    // A new request in the user's store, dated today.
    void IniciaInclusao();
    // Status, code, name and products as the operation in progress wants them.
    void ReiniciaCampos();
    void Foco();
    // The checks of a save, in their order; false after the refusal.
    bool Valida();
    garantias::Dados DadosDaTela() const;
    // The occurrence a new request records: its type and its day.
    garantias::Ocorrencia OcorrenciaDaTela() const;
    int StatusEscolhido() const;

    void cmbTipoChange();
    void edtCodigoVendaEnter();
    void edtCodigoVendaLeftButtonClick();
    void edtCodigoVendaRightButtonClick();
    // Fills the product list from the sale with this code (type 1) or the
    // product with this code in the request's store (other types).
    void ConsultaVenda(const QString& cdVenda);
    void ConsultaProduto(const QString& cdProduto);
    void MostraConsulta(const QString& codigo);
    // Opens the sale form on the sale with this code.
    static void AbreVenda(const QString& cdVenda);

private:
    void montaSolicitacao();
    void montaProduto();
    void liga();
    bool TipoVenda() const;
    void MontaChecklists(int idSolicitacao);
    void MarcaItens(QListWidget* lista, const QString& sql, const QString& coluna,
                    int idSolicitacao);
    void MontaOcorrencias();
    // Offers to register what a new request needs and the shop lacks.
    void OfereceCadastrosFaltantes();
    void preencheConsulta();

    TfrmCad& m_form;
    db::Query* qryDados;
    db::Query* qryConsulta;
    // The code the products on screen were looked up with.
    QString m_codigoConsultado;
};
