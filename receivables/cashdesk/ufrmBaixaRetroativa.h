#pragma once
#include "CodigoCarne.h"
#include "PainelPagamento.h"
#include "QuadroCarne.h"
#include "core/ufrmSimples.h"
#include "database/procedures/fin/Encargos.h"
#include "platform/db/Currency.h"
#include "receivables/ledger/Carne.h"

#include <QHash>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TFloatEdt;
namespace db {
class Query;
}

// Posts a payment received earlier or elsewhere: the oldest open instalment
// of a booklet, with the store, unit, employee, date and time, method and the
// amount paid chosen by the back office. The amount must be what is owed on
// the payment date (interest and discount of that day); a date other than the
// server's needs the retroactive posting right, checked where it is written.
class TfrmBaixaRetroativa : public TfrmSimples,
                            public recebiveis::QuadroCarne,
                            public recebiveis::PainelPagamento {
    Q_OBJECT
public:
    explicit TfrmBaixaRetroativa(QWidget* parent = nullptr);

    static constexpr int idFormaDinheiro = 1;

    QLineEdit* edtDocumento;
    QComboBox* cmbLoja;
    QComboBox* cmbUnidade;
    QDateTimeEdit* dtpPagamento;
    QComboBox* cmbFuncionarios;
    TFloatEdt* fedtTotal;
    TFloatEdt* fedtValorAReceber;
    TFloatEdt* fedtPago;
    QPushButton* btnGrava;

    void MontaFaturas(const QString& cdCarne);
    void cmbLojaChange();
    void cmbFormaPagamentoChange();
    void fedtDescontoChange();
    void fedtJurosDblClick();
    void fedtValorAReceberDblClick();
    void dtpPagamentoChange();
    void btnGravaClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaLojas();
    void MontaUnidades();
    void MontaFormasPagamento();
    void MontaFuncionarios();
    void lsvFaturasChange();
    recebiveis::Encargos EncargosNaDataDoPagamento() const;
    void AtualizaTotal();
    bool GravaBaixa();
};
