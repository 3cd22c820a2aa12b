#pragma once
#include "core/ufrmCad_SP.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TAbaLinhas;
class TFloatEdt;

// Payment methods: how the sale and the receivables treat the instalments of
// each (booklet, interest, cash desk, automatic posting, card authorisation),
// its discount for payment by the due date, its payment type at eNotas, and
// the card-terminal fee per instalment count, kept on the form's page of lines
// and saved with the method.
class TfrmCadFormaPagamento : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadFormaPagamento(QWidget* parent = nullptr);

    static constexpr int TipoVendaAVista = 1;
    static constexpr int TipoVendaCartao = 2;
    static constexpr int TipoVendaCrediario = 3;

    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    QComboBox* cmbStatus;
    QComboBox* cmbTipoVenda;
    QComboBox* cmbRede;
    QComboBox* cmbTipoPagamento;
    QComboBox* cmbBandeira;
    QComboBox* cmbTipoENotas;
    QCheckBox* chkEmiteCarne;
    QCheckBox* chkCobraJuros;
    QCheckBox* chkTaxa;
    QCheckBox* chkBaixa;
    QCheckBox* chkContabilizaCaixa;
    QCheckBox* chkBaixaAutomatica;
    QCheckBox* chkHabilitaNSU;
    QGroupBox* gbDesconto;
    TFloatEdt* fedtDesconto;
    QGroupBox* gbTaxas;
    TAbaLinhas* tbsTaxas;      // the fees: instalment count and fee in percent
    QTreeWidget* lsvTaxas;     // the page's list
    QPushButton* btnAdicionar; // the page's
    QPushButton* btnRemover;
    // Whether the chosen sale type is the card one.
    bool FormaCartao = false;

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

    // Network, brand and interest as the sale type allows them.
    void AplicaTipoVenda();
    // The fee group open or closed as "Habilita Taxas de Parcelamento" says.
    void HabilitaTaxas();
    void btnAdicionarClick();
    void btnRemoverClick();

private:
    void parametros(db::StoredProc& sp);
    // The fee page: its list, the procedures of a fee and the dialog that fills one.
    TAbaLinhas* CriaAbaTaxas();
};
