/*
 * Measures list columns from caption and cells, and widens those that are too narrow.
 * keepColumnsFitted fits them at once and ties the model's changes to a timer that fits them again
 * through ajustaColunas, which asks columnWidthFor about one column at a time.
 */
#include "ColumnSizing.h"
#include "FieldSizing.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace ui {

namespace {

const char* const kColunasAjustadas = "ivelo_colunasAjustadas";

// The header of a list's columns: a tree's, or a table's across the top.
QHeaderView* cabecalho(QAbstractItemView* v) {
    if (auto* t = qobject_cast<QTreeView*>(v)) return t->header();
    if (auto* t = qobject_cast<QTableView*>(v)) return t->horizontalHeader();
    return nullptr;
}

int ajustaColunas(QAbstractItemView* v) {
    QHeaderView* h = cabecalho(v);
    if (!h) return 0;
    int largura = 0;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        // Only columns the user can drag are widened; the others still add their present width to
        // the total.
        if (h->sectionResizeMode(i) == QHeaderView::Interactive) {
            const int precisa = columnWidthFor(v, h, i);
            if (h->sectionSize(i) < precisa) h->resizeSection(i, precisa);
        }
        largura += h->sectionSize(i);
    }
    return largura;
}

} // namespace

int columnWidthFor(const QAbstractItemView* view, const QHeaderView* header, int column) {
    const int titulo = header->isHidden() ? 0 : header->sectionSizeHint(column);
    const QAbstractItemModel* m = view->model();
    // The limit applies to the cells alone, so a longer caption still gets its full width. Without
    // rows only the caption counts.
    const int conteudo = m && m->rowCount() > 0 ? qMin(view->sizeHintForColumn(column),
                                                       textWidthForChars(view, MaxFittedChars + 10))
                                                : 0;
    return qMax(titulo, conteudo);
}

int keepColumnsFitted(QAbstractItemView* view) {
    QAbstractItemModel* m = view->model();
    // The mark keeps repeated calls from connecting twice. Without a model nothing is marked, so a
    // call made after setting one still connects.
    if (m && !view->property(kColunasAjustadas).toBool()) {
        view->setProperty(kColunasAjustadas, true);
        // Once per burst of changes: a list filled row by row is measured when the filling ends.
        auto* pendente = new QTimer(view);
        pendente->setSingleShot(true);
        pendente->setInterval(0);
        QObject::connect(pendente, &QTimer::timeout, view, [view] { ajustaColunas(view); });
        // Starting a running timer restarts it, and an interval of 0 fires once control is back in
        // the event loop.
        auto agenda = [pendente] { pendente->start(); };
        QObject::connect(m, &QAbstractItemModel::rowsInserted, pendente, agenda);
        QObject::connect(m, &QAbstractItemModel::modelReset, pendente, agenda);
        QObject::connect(m, &QAbstractItemModel::dataChanged, pendente, agenda);
    }
    return ajustaColunas(view);
}

} // namespace ui
