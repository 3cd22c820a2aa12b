#pragma once
#include "platform/db/DatasetModel.h"

#include <QTableView>

// A data grid over a Query (the TDBGrid stand-in): the selected row follows the
// query's current record and the other way round, Enter and double click are
// reported, and the columns come from the query or from AddColumn.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setQuery(db::Query* q);
    db::Query* query() const { return m_model->query(); }
    db::DatasetModel* datasetModel() const { return m_model; }
    void addColumn(const db::GridColumn& c);
    void clearColumns();

signals:
    void rowActivated(int row);   // double click or Enter on a row
    void keyPressed(QKeyEvent* e); // every key, before the grid handles it

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyWidths();
    db::DatasetModel* m_model;
    bool m_syncing = false;
};
