#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "platform/db/Currency.h"
#include "platform/db/ValorUnitario.h"

#include <QDate>
#include <QMap>

class DateTimePicker;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class TFloatEdt;
class TIntegerEdt;
class TValorUnitarioEdt;

// A supplier NF-e typed in by hand: header, emitter, recipient shop, product
// lines with their ICMS and IPI, and the note's XML kept on the portal under
// its key. The note, its movement, lines, tax rows, stock and file record are
// written by one save; the XML goes to the portal before that save's
// transaction and the replaced file leaves only after it committed.
class TfrmImportacaoManualNFe : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmImportacaoManualNFe(QWidget* parent = nullptr);

    // The portal folder of the XML of notes typed in by hand; the public
    // attachments folder shows it as NFE_ENTRADA/, where the fiscal monitors read it.
    static inline const QString PastaPortal =
            QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA");
    static inline const QString SubpastaAnexos = QStringLiteral("NFE_ENTRADA/");

    // One product line of the note. Amounts and rates stay numbers; the list
    // only shows them. Unit values keep every decimal the note gives (as
    // typed, or as a note read from its XML stored them).
    struct TProduto {
        int idProduto = 0;
        QString dsProduto, cdProduto, cdReferencia;
        int qtProduto = 0;
        ValorUnitario vlProduto; // unit value
        Currency vlDesconto;     // discount per unit
        Currency AliqICMS, vlBcICMS, vlICMS;
        Currency AliqIPI, vlIPI;
        ValorUnitario vlCusto; // unit cost
        bool gravado = false;  // already written with the note
        // quantity × (unit value − discount), to the cent: the line's total,
        // which the note's total adds up.
        Currency vlTotal() const {
            return (vlProduto - ValorUnitario::fromCurrency(vlDesconto))
                    .totalLinha(Currency::fromInt(qtProduto));
        }
    };

    struct Totais {
        Currency DescProd, TotalProdutos, TotalIPI, VlICMS, BcICMS, TotalNota;
    };
    // The note's totals from its lines and the typed costs. "Desc. Subtotal"
    // is the note's whole discount, of which the lines' discounts are a part:
    // only what goes beyond them comes off the total again.
    static Totais Soma(const QMap<int, TProduto>& linhas, Currency frete, Currency seguro,
                       Currency outros, Currency descontoSubtotal);
    // ICMS base and value, and IPI value, of a line from its quantity, values and rates (to the cent).
    static void CalculaImpostos(TProduto& p);

    // ---- fields (object names as the controls)
    int idLoja = 0;
    int idFornecedorPJ = 0;
    int idMovimento = 0;
    int idProduto = 0;
    int idProdutoNovo = 0;
    bool flInserindo = false;
    QDate DtDe, DtAte;
    QMap<int, TProduto> ProdutosImportacao;

    // ---- list tab
    QComboBox* cmbFiltroLoja;
    QCheckBox* chkImportacoesXML;

    // ---- "Principal"
    QLineEdit* edtCdLoja;
    QToolButton* btnLoja;
    QLineEdit* edtNmLoja;
    QLineEdit* edtCNPJLoja;
    QLineEdit* edtIELoja;
    QLineEdit* edtCdFornecedor;
    QToolButton* btnFornecedor;
    QLineEdit* edtNmFornecedor;
    QLineEdit* edtCNPJFornecedor;
    QLineEdit* edtIEFornecedor;
    QLineEdit* edtNumeroNota;
    QLineEdit* edtSerie;
    QLineEdit* edtChaveNota;
    DateTimePicker* dtpEmissao;
    DateTimePicker* dtpRegistro;
    QComboBox* cmbCFOP;
    QLineEdit* edtXML;
    QToolButton* btnXML;
    QToolButton* btnVerificarAnexo;
    QToolButton* btnRemoverAnexo;
    QLineEdit* edtBcICMS;
    QLineEdit* edtVlICMS;
    QLineEdit* edtTotalProdutos;
    QLineEdit* edtTotalNota;
    QLineEdit* edtTotalIPI;
    QLineEdit* edtDescProd;
    TFloatEdt* edtFrete;
    TFloatEdt* edtSeguro;
    TFloatEdt* edtOutrosCustos;
    TFloatEdt* edtDescSubtotal;
    QPlainTextEdit* mmoObservacoes;

    // ---- "Produtos"
    QWidget* tbsProdutos;
    QLineEdit* edtCdProduto;
    QToolButton* btnProduto;
    QLineEdit* edtDsProduto;
    QLineEdit* edtReferencia;
    TValorUnitarioEdt* edtVlUnitario;
    TIntegerEdt* edtQuantidade;
    TFloatEdt* edtVlDesconto;
    TValorUnitarioEdt* edtVlCusto;
    TFloatEdt* edtAliqICMS;
    QLineEdit* edtBcICMSItem;
    QLineEdit* edtVlICMSItem;
    TFloatEdt* edtAliqIPI;
    QLineEdit* edtVlIPIItem;
    QToolButton* tbtConfirma;
    QToolButton* tbtLimpar;
    QToolButton* tbtExcluirProduto;
    QToolButton* tbtRemoverTodos;
    QTreeWidget* lsvProdutos;

    enum Coluna {
        colDescricao,
        colCodigo,
        colReferencia,
        colQtde,
        colVlUnitario,
        colVlDesconto,
        colVlTotal,
        colBcICMS,
        colVlICMS,
        colVlIPI,
        colAliqICMS,
        colAliqIPI,
        colVlCusto
    };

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
    bool GravaDetalhes() override;
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void btnLocalizaClick() override;

    // ---- actions
    void BuscaLoja();
    void BuscaFornecedor();
    bool BuscaProduto();
    void CalculaICMS();
    void CalculaIPI();
    void CalculaTotais();
    void AdicionaProduto();
    void LimpaProduto();
    void RemoveTodos();
    void EscolheXML();
    void VerificaAnexo();
    void RemoverAnexo();
    // Leaving "Desc. Subtotal": false (focus kept there) when it is below "Desc. Prod".
    bool ConfereDescontoSubtotal();
    void cmbLocalizaPorChange();

    // The note's current Totais (from the lines and the edits).
    Totais TotaisAtuais() const;
    // The file recorded for the note shown ("" when none) and the local XML chosen to replace it.
    const QString& ArquivoGravado() const { return m_arquivoGravado; }
    const QString& ArquivoEscolhido() const { return m_arquivoEscolhido; }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* montaPrincipal();
    QWidget* montaProdutos();
    void CarregaProdutos();
    void MontaListaProdutos();
    // Shows the product as the line's; false after "Produto já adicionado!".
    bool MostraProduto(int id, const QString& cdProduto, const QString& dsProduto,
                       const QString& cdReferencia, Currency vlCusto, Currency vlCustoNota);
    void ProdutoPeloId(int id);
    void EscolheLoja();
    void EscolheFornecedor();
    void EscolheProduto();
    void RemoveAnexo();
    void LimpaLoja();
    void LimpaFornecedor();
    void ParametrosNota(db::StoredProc& sp);
    QString NomeArquivo() const;

    db::Query* qryAux;
    bool m_preenchendo = false; // values set by code: no recalculation, no messages
    QString m_arquivoGravado;   // nmArquivo of the note shown
    QString m_arquivoEscolhido; // local XML chosen to replace it
    QString m_chaveEscolhida;   // its access key
    QString m_enviado;          // name sent to the portal by the save in progress
};
