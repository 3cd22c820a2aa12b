#include "DBGrid.h"
#include "ColumnSizing.h"
#include "FieldSizing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
// Draws the cells of fields that have their own display text.
class FieldTextDelegate : public QStyledItemDelegate {
public:
    explicit FieldTextDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = m_grid->cellText(index);
    }

private:
    DBGrid* m_grid;
};
} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new db::DatasetModel(nullptr, this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // The last column takes the room the others leave, so the grid never ends in a blank.
    horizontalHeader()->setStretchLastSection(true);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        if (db::Query* q = query(); q && q->RecordCount() > 0) {
            m_syncing = true;
            selectRow(q->currentRow() < 0 ? 0 : q->currentRow());
            m_syncing = false;
        }
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { Q_EMIT rowActivated(i.row()); });
}

void DBGrid::setQuery(db::Query* q) {
    if (db::Query* old = query()) disconnect(old, nullptr, this, nullptr);
    m_model->setQuery(q);
    if (!q) return;
    connect(q, &db::Query::currentChanged, this, [this](int row) {
        if (m_syncing || row < 0) return;
        m_syncing = true;
        selectRow(row);
        m_syncing = false;
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (m_syncing || !cur.isValid() || !query()) return;
                m_syncing = true;
                query()->setRecNo(cur.row() + 1);
                m_syncing = false;
            });
}

void DBGrid::addColumn(const db::GridColumn& c) { m_model->addColumn(c); }
void DBGrid::clearColumns() { m_model->clearColumns(); }

QString DBGrid::cellText(const QModelIndex& index) const {
    if (auto f = fieldText(m_model->fieldAt(index.column()))) {
        const QVariant raw = index.data(Qt::UserRole);
        return raw.isNull() ? QString() : f(raw);
    }
    return index.data(Qt::DisplayRole).toString();
}

void DBGrid::setFieldText(const QString& field, FieldText text) {
    if (!dynamic_cast<FieldTextDelegate*>(itemDelegate()))
        setItemDelegate(new FieldTextDelegate(this));
    if (text)
        m_fieldText.insert(field.toLower(), std::move(text));
    else
        m_fieldText.remove(field.toLower());
    viewport()->update();
}

void DBGrid::applyWidths() {
    // Each column as wide as its caption (the field's name when it has no
    // title) and the widest of its cells (a long text column up to a fair
    // width, the rest behind the ellipsis); the width a column was declared
    // with counts only where the header is hidden and there are no cells.
    int v = 0;
    for (const auto& c : m_model->columns()) {
        if (!c.visible) continue;
        const int largura = ui::columnWidthFor(this, horizontalHeader(), v);
        if (largura > 0)
            setColumnWidth(v, largura);
        else if (c.width > 0)
            setColumnWidth(v, c.width);
        ++v;
    }
}

void DBGrid::keyPressEvent(QKeyEvent* e) {
    Q_EMIT keyPressed(e);
    if (e->isAccepted() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid()) Q_EMIT rowActivated(currentIndex().row());
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}
