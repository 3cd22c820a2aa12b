#pragma once
#include "ImportacaoNFe.h"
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

// Turns a registered supplier note into stock: each item of the note
// associated with a catalogue product (supplier codes remembered per
// supplier), a CFOP, the lines' total checked against the note, and the
// confirmation. The caller hands the note value it read and checked; the
// supplier-note service matches, checks and writes.
class TfrmImportaXMLNFe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImportaXMLNFe(QWidget* parent = nullptr);

    // Set by the caller before showing: the note as it was read and checked.
    NFeXml Nota;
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
    static constexpr int colDesc = 1, colQTD = 2, colCFOP = 3, colCod = 4, colRef = 5, colDescS = 6,
                         colVlU = 7, colVlT = 8, colcEAN = 9;

    // The lines as the screen shows them, in order.
    QList<notafornecedor::Linha> Linhas;

    QTabWidget* pgcTotais;
    QLineEdit *edtBC, *edtICMS, *edtBCST, *edtST, *edtProdutos, *edtTotalNota, *edtFrete,
            *edtSeguro, *edtDescontos, *edtOutras, *edtIPI;
    QLineEdit *edtItemBC, *edtItemAliqICMS, *edtItemICMS, *edtItemCST, *edtItemIPI;
    QLineEdit *edtCodigoDanfe, *edtDescricaoDanfe, *edtQuantidade, *edtValorUnitario;
    QComboBox* cmbCFOP;
    QComboBox* cmbFiltro; // "CÓDIGO" / "REFERÊNCIA"
    QLineEdit* edtPesquisa;
    QToolButton* btnLocalizar;
    QLabel* lblTotal;
    QTreeWidget* lsvProdutos;
    QToolButton *tbtExcluir, *tbtAlterar, *tbtReverter, *tbtCancelar, *tbtConfirmar;
    QMenu* pmnProdutos;
    QAction *mniProdutos, *mniAlterar, *mniLimpar, *mniExcluir;

    void MontaCFOP();
    void MontaProdutos();
    void LocalizaProduto(const QString& codProduto, const QString& cdReferencia,
                         const QString& dsProduto, int idProduto);
    bool PesquisaProduto(const QString& texto);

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
    notafornecedor::NotaRegistrada Registro() const;
    int BuscaLinhaSemProduto();
    void AtualizaTotal();
    void MostraItem();
    // The tree drawn again from Linhas, the same row selected.
    void MostraLinhas();
    int LinhaAtual() const;
    void PoeProduto(int linha, int idProduto, const QString& codigo, const QString& referencia,
                    const QString& descricao);
};
