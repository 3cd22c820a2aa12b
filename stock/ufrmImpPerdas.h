#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QLineEdit;
class QPushButton;

// The losses of the user's chosen stores in a period, by store and product.
class TfrmImpPerdas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpPerdas(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QLineEdit* dtpInicio; // "Vendas do Dia"
    QLineEdit* dtpFim;    // "Ao Dia"
    QPushButton* btnVisualizar;
    db::Query* qryPerdas;
    report::Report frxReport;
    QList<QPair<QString, QString>> Variaveis;

    void btnVisualizarClick();
    // Checks, reads the losses and prepares the report; false when a message stopped it.
    bool Prepara();

protected:
    void FormShow() override;
};
