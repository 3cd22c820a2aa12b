#pragma once
#include "platform/db/DatasetModel.h"

#include <QHash>
#include <QTableView>
#include <functional>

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
    // Display text of one field's cells from its raw value, for display
    // formats the column formats do not have ("dd/mm/yyyy hh:nn", "hh:nn").
    using FieldText = std::function<QString(const QVariant&)>;
    void setFieldText(const QString& field, FieldText text);
    FieldText fieldText(const QString& field) const { return m_fieldText.value(field.toLower()); }
    // The text a cell shows.
    QString cellText(const QModelIndex& index) const;

signals:
    void rowActivated(int row);    // double click or Enter on a row
    void keyPressed(QKeyEvent* e); // every key, before the grid handles it

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyWidths();
    db::DatasetModel* m_model;
    bool m_syncing = false;
    QHash<QString, FieldText> m_fieldText;
};
