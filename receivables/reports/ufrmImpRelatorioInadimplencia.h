#pragma once
// How much of the booklet portfolio is overdue on a base date: the chosen
// stores ranked by delay rate, and the customers' cities grouped by the
// collection area linked to each city.
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmImpRelatorioInadimplencia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpRelatorioInadimplencia(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro; // regions (clbRegiao) and stores (clbLojas)
    QTreeWidget* lsvAreas;
    QCheckBox* chkArea;
    QTreeWidget* lsvAreaCall;
    QCheckBox* chkMarcarAreaCall;
    QLineEdit* EdtBase;
    QComboBox* cmbOrdem;
    QPushButton* btnVisualizar;
    db::Query qryDados;

    QList<int> idLojas;
    QString nmLojas;
    QList<int> Areas, AreasCall;
    QDate DataBase;

    // Report datasets "Relatorio" (one row per checked store the user may
    // see) and "RelatorioCidade" (one row per city and linked area).
    std::shared_ptr<report::TableDataSource> qry;
    std::shared_ptr<report::TableDataSource> qryRelatorioCidade;
    report::Report frxReport;

    void MontaAreas();
    void MontaRelatorioLojas();
    void MontaRelatorioCidades();
    void btnVisualizarClick();
    // Reads and checks the filters and builds both datasets; false when a
    // message stopped it.
    bool Prepara();

protected:
    void FormShow() override;
};
