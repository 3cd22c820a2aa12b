#pragma once
#include "TramitesOS.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QPushButton;
class QTreeWidget;
class TFiltroOS;

// Closes many service orders at once: the open orders at steps of the user's
// centres, of the stores the user is linked to; the ticked ones go to the last
// step of their workflow, concluded, all or none.
class TfrmFinalizacaoOSMultiplas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmFinalizacaoOSMultiplas(QWidget* parent = nullptr);

    TFiltroOS* Filtro;
    QPushButton* btnFiltrar;
    QTreeWidget* LSV;
    QPushButton* btnFinalizar;

    void btnFiltrarClick();
    void btnFinalizarClick();
    void MontaLista();

protected:
    void FormShow() override;

private:
    QList<lab::OSListada> Marcadas() const;
    db::Query qryDados;
};
