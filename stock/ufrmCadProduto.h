#pragma once
#include "core/ufrmCad_SP.h"
#include "platform/db/Currency.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TDecimalEdt;
class TFloatEdt;
class TIntegerEdt;

// Markup and margins of a product from its gross acquisition price and its
// sale price. A gross price of 0 divides by 1 (the markup is then the sale
// price); a sale price of 0 gives a margin percentage of 0.
struct Margens {
    double markup = 0;
    Currency margem;
    double prcMargem = 0;
};
Margens CalculaMargens(Currency precoBruto, Currency precoVenda);

// The product catalogue: codes, description, classification, fiscal data,
// prices, lens ranges for the lens group, the latest purchase taxes and the
// codes suppliers give the product.
class TfrmCadProduto : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadProduto(QWidget* parent = nullptr);

    // The lens group: only its products carry lens ranges.
    static constexpr int GrupoLente = 2;

    QComboBox* cmbStatusFiltro; // list filter: "- TODOS -", "ATIVO", "INATIVO"
    QToolButton* tbtHistorico;

    QLineEdit* EdtCdProduto;
    QLineEdit* EdtDescricao;
    QLineEdit* EdtReferencia;
    QComboBox* cmbGrupo;
    QComboBox* cmbMarca;
    QComboBox* cmbModelo;
    QComboBox* cmbFabricante;
    QComboBox* cmbMaterial;
    QToolButton* btnGrupo;
    QToolButton* btnMarca;
    QToolButton* btnModelo;
    QToolButton* btnFabricante;
    QToolButton* btnMaterial;
    QComboBox* cmbStatus;
    QComboBox* cmbUnidade;
    QCheckBox* chkSemContagem;

    QGroupBox* gbLente; // "Específicações da Lente"
    TIntegerEdt* iedtDiametroMin;
    TIntegerEdt* iedtDiametroMax;
    TIntegerEdt* iedtAbbe;
    TIntegerEdt* iedtAlturaMin;
    TIntegerEdt* iedtAlturaMax;
    TDecimalEdt* dedtEsfericoMin;
    TDecimalEdt* dedtEsfericoMax;
    TDecimalEdt* dedtCilindricoMin;
    TDecimalEdt* dedtCilindricoMax;
    TDecimalEdt* dedtAdicaoMin;
    TDecimalEdt* dedtAdicaoMax;
    TDecimalEdt* dedtIR;

    QTabWidget* PGCTributos;
    QWidget* tbsTributacao;
    QWidget* tbsValores;
    QWidget* tbsFornecedores;
    QLineEdit* edtcdNCM;
    QLineEdit* edtCEST;
    QComboBox* cmbSituacao;
    QComboBox* cmbOrigem;
    TFloatEdt* fedtICMSVenda;
    TFloatEdt* fedtICMSCompra;
    TFloatEdt* iedtIPI;
    TFloatEdt* fedtvlDesconto;
    TFloatEdt* fedtVlPrecoBruto;
    TFloatEdt* fedtVlCustoNota;
    TFloatEdt* edtMarkup; // "Valor MarkUp": the cost used for mark-up
    TFloatEdt* fedtVlVenda;
    TFloatEdt* fedtvlLiquido;
    TFloatEdt* fedtMarkup;
    TFloatEdt* fedtPrcMargem;
    TFloatEdt* fedtMargem;
    QTreeWidget* lsvFornecedor; // item data: idFornecedor
    QToolBar* tlbFornecedor;
    QToolButton* tbtExcluiFornecedor;
    QToolButton* tbtRemoveFornecedores;

    db::StoredProc SPDtbgProdutoFornecedor;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    void tbsDadosShow() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;

    void CalculaMargens();
    void tbtHistoricoClick();
    void tbtExcluiFornecedorClick();
    void tbtRemoveFornecedoresClick();
    void cmbGrupoChange();

protected:
    void FormKeyDown(QKeyEvent* e) override;
    void AjustaAbasAposGravar() override;

private:
    void parametros(db::StoredProc& sp);
    void MontaFornecedores();
    void MontaTributacao();
    void AjustaEdicao();
    void LimpaLente();
    // A failed save check: the message, the tab, the field.
    void Recusa(const QString& mensagem, QWidget* campo, QWidget* aba = nullptr);
    void PreencheCombo(QComboBox* cmb, const QString& textoPadrao, const QString& sql,
                       const QString& texto, const QString& chave);
    template <typename Form>
    void AbreClassificacao(QComboBox* cmb, void (TfrmCadProduto::*preenche)());
    void MontaGrupos();
    void MontaMarcas();
    void MontaModelos();
    void MontaFabricantes();
    void MontaMateriais();
    db::Query* qryDados;
    QList<QWidget*> m_somenteLeitura;
};
