#pragma once
// The waivers requested in a period with their instalments.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QDateEdit;
class QPushButton;

class TfrmImpDispensas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpDispensas(QWidget* parent = nullptr);

    TListaFiltro* StatusDispensa; // clbStatusDispensa
    TListaFiltro* Funcionarios;   // clbFuncionario
    QDateEdit* dtpIni;
    QDateEdit* dtpFim;

    db::Query* qryDispensa;
    std::shared_ptr<report::QueryDataSource> frxDBDataset1; // "Relatorio"

    // Opens the report query; false when it found nothing.
    bool MontaDados();
    QString Periodo() const;
    // ... and binds it, or says nothing was found.
    bool Prepara() override;
};
