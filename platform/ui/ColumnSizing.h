#pragma once
// Widths of list columns from what they show: a column is never narrower
// than its caption, and grows to its widest cell up to a fair width (longer
// texts end behind the ellipsis). Windows are sized from their columns, so a
// pixel width declared for a column is never less than the column needs.

class QAbstractItemView;
class QHeaderView;
class QTreeView;

namespace ui {

// The width column `column` of `view` needs: its caption and its widest cell
// (up to about forty characters).
int columnWidthFor(const QAbstractItemView* view, const QHeaderView* header, int column);

// Widens every column of `view` (a tree or a table) the user may resize to what it needs, now and
// whenever its rows change; columns the form sized itself (stretched, fitted
// to contents, fixed) stay as they are, and none is made narrower. Returns
// the width the visible columns take.
int keepColumnsFitted(QAbstractItemView* view);

} // namespace ui
