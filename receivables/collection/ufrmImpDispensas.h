#pragma once
// The waivers requested in a period with their instalments.
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <memory>

class QDateEdit;
class QPushButton;

class TfrmImpDispensas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpDispensas(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;     // clbLojas
    TListaFiltro* StatusDispensa; // clbStatusDispensa
    TListaFiltro* Funcionarios;   // clbFuncionario
    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QPushButton* btnVisualizar;

    db::Query* qryDispensa;
    std::shared_ptr<report::QueryDataSource> frxDBDataset1; // "Relatorio"
    report::Report frxReport1;

    // Opens the report query; false when it found nothing.
    bool MontaDados();
    QString Periodo() const;
    void btnVisualizarClick();

protected:
    void FormShow() override;
};
