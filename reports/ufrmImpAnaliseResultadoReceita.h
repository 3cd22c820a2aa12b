#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The revenue received in two months or two years side by side, per store
// and payment label, with the card fee kept back, as a workbook.
class TfrmImpAnaliseResultadoReceita : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpAnaliseResultadoReceita(QWidget* parent = nullptr);

    TListaFiltro* clbFormaPagamento;
    QComboBox* cbbTipo;
    QLineEdit* edtPeriodo1;
    QLineEdit* edtPeriodo2;
    QPushButton* btnGerarExcel;
    db::Query* qryRelatorio;

    enum Tipo { Mensal, Anual };

    // The form state the query is built from.
    QList<int> idRegiao, idLojas, idUnidades, idPagamento;
    TPeriodo P1, P2;

    void cbbTipoChange();
    bool Prepara() override;
    void MontaRelatorio();
    // A block per store, the two periods side by side, with its totals.
    void MontaExcel() override;

protected:
    void FormShow() override;
};
