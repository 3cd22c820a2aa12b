#pragma once
#include "core/ufrmSimples.h"
#include "platform/report/Report.h"

class QCheckBox;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

// Offers the receipt of an instalment just posted. It lists every method the
// payment was made with (one on the instalment itself, or the lines of a
// multi-method payment). The caller sets ChaveID and shows it modally.
class TfrmImpRecibo : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpRecibo(QWidget* parent = nullptr);

    int ChaveID = 0;
    QLabel* Label1;
    QCheckBox* chkVisualizacao;
    QPushButton* Button2;
    db::Query* qryDados;  // dataset "Recibo": the instalment, the store, the cashier
    db::Query* qryFormas; // dataset "Formas": each method with its amount
    report::Report frxRecibo;

    // Opens both datasets for the instalment.
    void MontaRecibo(int idFatura);
    void Button2Click();
};
