#pragma once
#include "core/ufrmCad_SP.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFloatEdt;

// Payment methods: how the sale and the receivables treat the instalments of
// each (booklet, interest, cash desk, automatic posting, card authorisation),
// its discount for payment by the due date, its payment type at eNotas, and
// the card-terminal fee per instalment count, kept on the same form and
// saved with the method.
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
    QTreeWidget* lsvTaxas;
    QPushButton* btnAdicionar;
    QPushButton* btnRemover;

    // The fees of the method shown: instalment count -> fee in percent.
    QMap<int, double> Taxas;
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
    // The fee table replaced by the map, in the save's transaction.
    bool GravaDetalhes() override;
    void tbtIncluiClick() override;

    // Network, brand and interest as the sale type allows them.
    void AplicaTipoVenda();
    // The fee group open or closed as "Habilita Taxas de Parcelamento" says.
    void HabilitaTaxas();
    // The map from the stored fees of the method shown.
    void CarregaTaxas();
    // The list from the map, by count.
    void MostraTaxas();
    void btnAdicionarClick();
    void btnRemoverClick();

private:
    void parametros(db::StoredProc& sp);
};
