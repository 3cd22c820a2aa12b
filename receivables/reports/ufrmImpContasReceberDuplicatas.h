#pragma once
// The instalments of one store's duplicatas due within a period, paid or
// not, by the duplicata's band and the instalment's payment method.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;

class TfrmImpContasReceberDuplicatas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpContasReceberDuplicatas(QWidget* parent = nullptr);

    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QComboBox* cmbLoja;
    TListaFiltro* clbAdimplencia;
    TListaFiltro* clbFormaPagamento;
    QPushButton* btnGerarResumo;
    QString Status, Formas;

    std::shared_ptr<report::TableDataSource> Relatorio;

    void MontaRelatorio();
    // The rows for the chosen store; false when a message stopped it.
    bool Prepara() override;

protected:
    void FormShow() override;
};
