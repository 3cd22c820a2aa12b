#pragma once
#include "core/ufrmSimples.h"

class QLabel;
class QTreeWidget;
namespace db {
class Query;
}

// Every saved version of one instalment, from its audit: when, by whom, and
// the instalment as it was then. Read-only.
class TfrmHistoricoFatura : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmHistoricoFatura(QWidget* parent = nullptr);

    int idFatura = 0; // set by the caller before showing

    QLabel* lblTitulo;
    QTreeWidget* lsvHistorico;

    void MontaHistorico();

protected:
    void FormShow() override;

private:
    db::Query* qryHistorico;
};
