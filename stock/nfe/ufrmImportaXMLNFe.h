#pragma once
#include "platform/nfe/LeituraNFe.h"
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Turns a registered supplier note into stock: each XML item associated with
// a catalogue product (supplier codes remembered per supplier), a CFOP, the
// lines' total checked against the note, and on confirmation the movement,
// its lines, the tax rows and the history in one transaction.
class TfrmImportaXMLNFe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImportaXMLNFe(QWidget* parent = nullptr);

    // Set by the caller before showing.
    QString Arquivo;
    QString cdNF;
    int idNota = 0;
    int idLoja = 0;
    int idFornecedor = 0;
    bool flValidado = false;
    bool flPersonalizada = false;
    bool flAutorizado = false;

    // Columns of lsvProdutos: the caption (supplier code) is column 0, the
    // sub-items follow.
    static constexpr int colCaption = 0;
    static constexpr int colDesc = 1, colQTD = 2, colCFOP = 3, colCod = 4, colRef = 5, colDescS = 6, colVlU = 7, colVlT = 8,
                         colcEAN = 9;

    NFeXml Nota;
    QTabWidget* pgcTotais;
    QLineEdit *edtBC, *edtICMS, *edtBCST, *edtST, *edtProdutos, *edtTotalNota, *edtFrete, *edtSeguro, *edtDescontos,
        *edtOutras, *edtIPI;
    QLineEdit *edtItemBC, *edtItemAliqICMS, *edtItemICMS, *edtItemCST, *edtItemIPI;
    QLineEdit *edtCodigoDanfe, *edtDescricaoDanfe, *edtQuantidade, *edtValorUnitario;
    QComboBox* cmbCFOP;
    QComboBox* cmbFiltro;   // "CÓDIGO" / "REFERÊNCIA"
    QLineEdit* edtPesquisa;
    QToolButton* btnLocalizar;
    QLabel* lblTotal;
    QTreeWidget* lsvProdutos;
    QToolButton *tbtExcluir, *tbtAlterar, *tbtReverter, *tbtCancelar, *tbtConfirmar;
    QMenu* pmnProdutos;
    QAction *mniProdutos, *mniAlterar, *mniLimpar, *mniExcluir;

    void MontaCFOP();
    void MontaProdutos();
    void LocalizaProduto(const QString& codProduto, const QString& cdReferencia, const QString& dsProduto, int idProduto);
    bool PesquisaProduto(const QString& texto);
    void GravaMovimento();
    void GravaTributacoes();
    void ConcluiMovimentoPersonalizado();

    // Actions.
    void AssociaPorCadastro();
    void LimpaAssociacao();
    void AlteraLinha();
    void ExcluiLinha();
    void EscolheCFOP(int indice);
    void Confirmar();

    // The running sum of the lines.
    Currency Total() const;

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;

private:
    struct LinhaCatalogo {
        int idProduto = 0;
        qint64 idMovimentoProduto = 0; // the saved line it comes from, when the note was confirmed before
        QString dsProduto, cdProduto, cdReferencia, cdProdutoFornecedor, cEAN, cdCFOP;
        Currency qtProduto, vlProduto;
        int qtdPorCodigo = 0;
    };
    QList<LinhaCatalogo> Catalogo();
    int BuscaLinhaSemProduto();
    bool AssociaProduto(int idProduto, const QString& codigo, const QString& cEAN);
    bool RemoveAssociacao(int idProduto, const QString& codigo, const QString& cEAN);
    void AtualizaTotal();
    void MostraItem();
    const ItemNFeXml* Item(const QTreeWidgetItem* linha) const;
    void PoeValores(QTreeWidgetItem* linha, Currency quantidade, Currency unitario);
    void PoeProduto(QTreeWidgetItem* linha, int idProduto, const QString& codigo, const QString& referencia,
                    const QString& descricao);
};
