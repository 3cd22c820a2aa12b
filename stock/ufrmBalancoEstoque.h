#pragma once
#include "core/Geral.h"
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <memory>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFloatEdt;
class TIntegerEdt;

// The stock count of a store: the system quantity of every product of the
// chosen groups against what the staff scan on the shelves. Pending while it
// is scanned and saved; finished on the server, which brings the stock to
// what was counted.
class TfrmBalancoEstoque : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmBalancoEstoque(QWidget* parent = nullptr);

    static constexpr int OperacaoFinalizar = 100000079;
    static constexpr int OperacaoDivergentes = 100000080;
    static constexpr int OperacaoRelatorio = 100000081;
    static constexpr int OperacaoFinalizacao = 100000082;
    static constexpr int OperacaoCorrigeEstoque = 100000770;

    // Columns of the product lists.
    enum Coluna { colCodigo, colReferencia, colDescricao, colEstoque, colContagem, colResultado };

    // "Inf. do Balanço"
    QLineEdit* edtCdLoja; // "Cód:"
    QLineEdit* edtNmLoja; // "Loja:"
    QLineEdit* edtCdBalanco;
    TFloatEdt* fedtMulta;
    QPlainTextEdit* mmoObservacao;
    QPlainTextEdit* mmoObservacaoFinalizado;
    QLineEdit* edtFinalizado; // "Finalizado em:"
    QTreeWidget* lsvEquipe;   // "Funcionários no local:"
    QComboBox* cmbResponsavel;
    // "Produtos"
    QWidget* tbsProdutos;
    QTreeWidget* lsvGrupo;
    QPushButton* btnComecar;
    QPushButton* btnCancelar;
    QLineEdit* bedtCodigo;
    QTreeWidget* lsvProdutos;
    QTreeWidget* lsvUltimo; // "Último Produto:"
    // Toolbar
    QToolButton* tbFinalizar;
    QToolButton* tbtImprimir;
    QAction* actDivergentes;
    QAction* actRelatorio;
    QAction* actFinalizacao;
    QCheckBox* chkFinalizados; // "Exibir finalizados"

    TParametroLoja Loja; // the store of the count (idLoja, cdLoja, nmLoja)
    QString idGrupos;
    int cdBalanco = 0;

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
    bool GravaDetalhes() override;
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtExcluiClick() override;
    void tbsDadosShow() override;

    void BuscaLoja(const QString& cdLoja);
    void MontaProdutos();
    void BuscaProduto();
    void HabilitaBusca(bool flHabilitar);
    void MudarEstadoBotoes(bool flIniciar);
    void GravaProdutos();
    void AlteraProdutos();
    void btnComecarClick();
    void btnCancelarClick();
    void tbsProdutosShow();
    void RemoverItem();
    void ZerarContagem();
    void AlterarQtdEstoque();
    void tbFinalizarClick();
    // The datasets of the reports; false after telling the user why there is none.
    bool MontaRelatorio(int nnRelatorio);
    bool ImprimeResumoAjuste();
    report::Report frxReport;
    std::shared_ptr<db::Query> qryRelatorio, qryProdutosRelatorio;

    // The product lines (not the group headers), in list order.
    QList<QTreeWidgetItem*> LinhasProdutos() const;
    // The "Resultado" of Estoque − Contagem, signed ("+3", "-1", "0") or plain ("3", "-1").
    static QString Resultado(int estoque, int contagem, bool sinal);

protected:
    void FormShow() override;

private:
    void GravaEquipe();
    void MontaEquipe();
    void MontaFuncionariosLoja();
    void MontaResponsavel();
    void AtualizaLinha(QTreeWidgetItem* it, int estoque, int contagem, bool sinal);
    QTreeWidgetItem* LinhaSelecionada(const QString& mensagem, bool iconeDeErro);
    int idBalancoDaLista() const;
    static QVariant EstoqueAgora(const QVariant& idProdutoLoja);
    bool m_montandoEquipe = false;
};

// Corrects the system quantity of one line of a count.
class TfrmQtdEstoqueBalanco : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQtdEstoqueBalanco(QWidget* parent = nullptr);
    TIntegerEdt* edtQtd; // "Qtd. Atual Item Estoque"
    QPushButton* btnAlterar;
    QPushButton* btnCancelar;
    void btnAlterarClick();
};
