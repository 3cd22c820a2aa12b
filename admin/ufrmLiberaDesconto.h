#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The largest discount the members of each permission group may give.
class TfrmLiberaDesconto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmLiberaDesconto(QWidget* parent = nullptr);

    QComboBox* cmbGrupo; // item data = idGrupo
    QLineEdit* fedtDesc; // the limit being edited, in percent
    QPushButton* btnAssociar;
    QTreeWidget* lsvGrupos; // "Grupo", "Prc. Desconto"; item data = idGrupo
    db::Query* qryDados;
    db::Query* qryAlteraGrupo;

    void MontaGrupos();
    void cmbGrupoChange();
    void lsvGruposChange();
    void btnAssociarClick();

    // The limit typed in fedtDesc (0 when empty).
    double Valor() const;
    void setValor(double v);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
