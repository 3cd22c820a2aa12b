#pragma once
#include <QDate>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TNotaFiscalCabecalho;
namespace db {
class Query;
}

// The "Emissões" tab of the NF-e screen: the notes of one of the user's
// stores, and the SEFAZ actions on the selected one through the eNotas
// client (send, consult, DANFE, correction letter, cancel, void), with the
// note's stock movement. No action keeps a transaction open across a call to
// the gateway.
class TNotaFiscalEmissoes : public QWidget {
    Q_OBJECT
public:
    // The tool bar's buttons of the SEFAZ actions: each reads "Aguarde..."
    // while its action waits for the gateway.
    struct Botoes {
        QToolButton* enviar;
        QToolButton* consultar;
        QToolButton* danfe;
        QToolButton* carta;
        QToolButton* cancelar;
        QToolButton* inutilizar;
    };
    TNotaFiscalEmissoes(TNotaFiscalCabecalho& nota, const Botoes& botoes,
                        QWidget* parent = nullptr);
    ~TNotaFiscalEmissoes() override;

    static constexpr int OpGerarMovimento = 100000109;
    static constexpr int OpInutilizarFaixa = 100000152;
    // The pause between the send and the consult of a sale's note.
    static inline int PausaConsultaVendaMs = 7000;

    // The search options, in the order of cmbFiltro.
    enum FiltroEmissoes { FiltroCodigo = 0, FiltroChave = 1, FiltroData = 2, FiltroSituacao = 3 };
    QComboBox* cmbFiltro;
    QLineEdit* edtPesquisa;
    QComboBox* cmbLoja;
    QPushButton* btnBuscar;
    QTreeWidget* lsvEmissoes;
    QAction* mniCopiarID;
    QDate DtDe, DtAte;

    // A row's values.
    struct Linha {
        int idNFe = 0;
        QString cdNFe, cdSerie, dsIDNota, chNFe;
        int idSituacao = 0;
        int idLojaOrigem = 0;
        QString EmpresaENotas;
        bool flENotas = false;
    };
    // The selected row; false (after "Nenhum registro selecionado!") when none is.
    bool linhaSelecionada(Linha& l) const;
    // A row is selected.
    bool TemSelecao() const;

    void MontaFiltroLoja(int idLoja);
    // The notes of the store chosen: only note idNFe when given, else those
    // the search asks for while no note is being edited.
    void MontaEmissoes(int idNFe = 0);
    QStringList OpcoesDeBusca() const;
    void Busca(int opcao, const QString& texto);
    int Encontrados() const;
    void btnBuscarClick();
    void tbtEnviarClick();
    void tbtConsultarClick();
    void tbtDANFEClick();
    void mniNovaCartaClick();
    void mniImprimirCartaClick();
    void tbtCancelarNFeClick();
    void tbtInutilizarClick();
    void mniInutilizarFaixaClick();
    void mniGerarMovimentoClick();
    void GeraMovimento(int idNFe);
    bool CancelaNotaData_RemoviMovimentos(int idNFe);
    // The sale's note: listed alone, sent, and consulted after a pause.
    // False when the note is not in the store's list.
    bool EmiteNotaVenda(int idNFe, int idLoja);

signals:
    // The user selected a row (0: none).
    void NotaEscolhida(int idNFe);
    // A whole range was voided: the list is read again and the screen browses.
    void FaixaInutilizada();
    // A note's stock movement was written.
    void MovimentoGerado();

private:
    void montaTela();
    void liga();
    void preparaConsulta(db::Query& q, int idNFe);
    void mostraEmissao(db::Query& q);
    static void leLinha(const QTreeWidgetItem* it, Linha& l);
    bool linhaDaNota(int idNFe, Linha& l) const;
    void enviar(const Linha& l, const QString& mensagemSucesso, bool recarrega);
    void consultar(const Linha& l, bool recarregaNaEspera);
    // Runs `fn` with the button's caption "Aguarde..." and puts it back after.
    void aguarde(QToolButton* botao, const std::function<void()>& fn);
    void abreDanfe(QToolButton* botao);

    TNotaFiscalCabecalho& m_nota;
    Botoes m_botoes;
    db::Query* m_qry;
    db::Query* m_qryEmissoes;
    bool m_lojasMontadas = false;
};
