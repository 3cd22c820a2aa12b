#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

#include <QList>

class DateTimePicker;
class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TFloatEdt;
class TIntegerEdt;

// Money that comes into or leaves a store outside the sale flow. An entry
// paid by boleto gets its one instalment on the "Boletos" page, where the
// instalment's boleto is issued, cancelled and printed.
class TfrmCadLancamentoFinanceiro : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadLancamentoFinanceiro(QWidget* parent = nullptr);

    static constexpr int FormaBoleto = 117;

    // "Principal"
    QLineEdit* edtCdMovimento;
    QComboBox* cmbLojaCadastro;
    QComboBox* cmbUnidades;
    QComboBox* cmbFuncionario;
    QComboBox* cmbTipoMovimento;
    TIntegerEdt* iedtQtde;
    TFloatEdt* fedtvlLancamento;
    QComboBox* cmbFormaPagamento;
    QLineEdit* edtCdDocumento;
    DateTimePicker* dedtMovimento; // "Data Lançamento": the entry's date, chosen by the user
    DateTimePicker* dedtRegistro;  // "Data da Gravação": set by the database, never edited
    QPlainTextEdit* mmoDescricao;
    // List panel
    QComboBox* cmbLojaFiltro;

    // "Boletos"
    QWidget* tbsBoletos;
    QToolBar* tlbBoletos;
    QToolButton* ToolButton1; // "Lançar Fatura"
    QToolButton* btnGeraBoleto;
    QMenu* pmnBoleto;
    QAction* menuGerarBoleto;
    QAction* menuCancelarBoleto;
    QToolButton* ToolButton7; // " Imprimir Boleto"
    QTreeWidget* lsvFaturas;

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

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtExcluiClick() override;
    void btnLocalizaClick() override;

    void cmbLojaCadastroChange();
    void cmbLocalizaPorChange();
    void CarregaFaturas();
    void ToolButton1Click();
    void menuGerarBoletoClick();
    void menuCancelarBoletoClick();
    void ToolButton7Click();

    // The ticked instalments, in list order.
    QList<int> FaturasMarcadas() const;

protected:
    void FormShow() override;

private:
    void montaUnidades(int idLoja);
    bool exigeOperacao(int cdOperacao);
    QDate m_inicioBusca, m_fimBusca;
};
