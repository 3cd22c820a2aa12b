#pragma once
// How much of the booklet portfolio is overdue on a base date: the chosen
// stores ranked by delay rate, and the customers' cities grouped by the
// collection area linked to each city.
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmImpRelatorioInadimplencia : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpRelatorioInadimplencia(QWidget* parent = nullptr);

    QTreeWidget* lsvAreas;
    QCheckBox* chkArea;
    QTreeWidget* lsvAreaCall;
    QCheckBox* chkMarcarAreaCall;
    QLineEdit* EdtBase;
    QComboBox* cmbOrdem;
    db::Query qryDados;

    QList<int> idLojas;
    QString nmLojas;
    QList<int> Areas, AreasCall;
    QDate DataBase;

    // Report datasets "Relatorio" (one row per checked store the user may
    // see) and "RelatorioCidade" (one row per city and linked area).
    std::shared_ptr<report::TableDataSource> qry;
    std::shared_ptr<report::TableDataSource> qryRelatorioCidade;

    void MontaAreas();
    void MontaRelatorioLojas();
    void MontaRelatorioCidades();
    // Reads and checks the filters and builds both datasets; false when a
    // message stopped it.
    bool Prepara() override;

protected:
    void FormShow() override;
};
