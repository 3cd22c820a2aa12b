#pragma once
#include "core/ufrmSimples.h"

class QLabel;
class QTreeWidget;
namespace db {
class Query;
}

// What was done to a sale (oldest first) or to a standalone duplicata (newest
// first), when and by whom. Read-only.
class TfrmHistoricoVenda : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmHistoricoVenda(QWidget* parent = nullptr);

    // Set by the caller before showing: one of the two.
    int idVenda = 0;
    int idDuplicata = 0;

    QLabel* lblTitulo;
    QTreeWidget* lsvHistorico;

    void MontaHistorico();

protected:
    void FormShow() override;

private:
    db::Query* qryHistorico;
};
