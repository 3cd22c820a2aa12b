#pragma once
// What each chosen store received in a period by cash, finance company and
// card beside its open booklet portfolio, ranked by the share of that total
// which is overdue on a base date.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;

class TfrmImpRelatorioInadimplenciaGeral : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpRelatorioInadimplenciaGeral(QWidget* parent = nullptr);

    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QDateEdit* dtpDataBase;
    QComboBox* cmbOrdem;

    QList<int> idLojas;
    QString nmLojas;
    // Dataset "Relatorio": one row per checked store the user may see.
    std::shared_ptr<report::TableDataSource> qry;

    void MontaRelatorio();
    // Checks the stores and builds the dataset; false when a message stopped it.
    bool Prepara() override;
    // "dd/MM/yyyy", or "dd/MM/yyyy a dd/MM/yyyy" for a period of several days.
    QString Periodo() const;

protected:
    void FormShow() override;
};
