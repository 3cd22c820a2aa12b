#pragma once
#include "Metas.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFiltroRelatorio;

// What each store visible to the user sold in one month against its three
// goals, with a totals row, cells coloured by how far each goal is, and a
// chart of a store or of the totals on a double click.
class TfrmdashBoardMeta : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmdashBoardMeta(QWidget* parent = nullptr);

    TFiltroRelatorio* Filtro;
    QLineEdit* edtCompetencia;
    QPushButton* btnVisualizar;
    QTreeWidget* lvLojas;
    db::Query* qryMetas;

    // The ticked regions and stores (empty: none ticked).
    QList<int> idRegiao;
    QList<int> idLoja;
    // The rows shown, and their totals.
    QList<metas::TLinhaMeta> Linhas;
    metas::TLinhaMeta Total;

    void MontaLista();
    void btnVisualizarClick();
    void lvLojasDblClick();

    // The list's columns.
    enum Coluna {
        cRegiao,
        cLoja,
        cRealizado,
        cSaldo,
        cStandart,
        cPremium,
        cMaster,
        cPrStandart,
        cPrPremium,
        cPrMaster,
        QtdColunas
    };

protected:
    void FormShow() override;
    // A double click anywhere on the list, on a row or not, is the list's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* adicionaLinha(const metas::TLinhaMeta& l, bool totais);
    QString m_competencia;
};
