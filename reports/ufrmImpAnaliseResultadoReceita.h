#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The revenue received in two months or two years side by side, per store
// and payment label, with the card fee kept back, as a workbook.
class TfrmImpAnaliseResultadoReceita : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpAnaliseResultadoReceita(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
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
    excel::Workbook Excel;

    void cbbTipoChange();
    bool Prepara();
    void MontaRelatorio();
    void MontaExcel();
    void btnGerarExcelClick();

protected:
    void FormShow() override;
};
