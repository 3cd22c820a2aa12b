#pragma once
// Keyboard order of a form: the order in which Tab (and Enter-as-Tab) visit
// the controls follows the screen, whatever order the controls were created in.
#include <QList>

class QWidget;

namespace ui {

// The controls under `root` that Tab stops at (or may stop at once editable),
// in reading order: the layout's
// order (a grid row by row, each row left to right; a form layout label then
// field; boxes in their order), a group of controls whole before the next one,
// the pages of a tab widget in their order. Children placed without a layout
// are read top to bottom, left to right.
QList<QWidget*> readingOrder(QWidget* root);

// Chains the controls under `root` in reading order.
void applyReadingOrder(QWidget* root);

// A read-only box takes no Tab stop (it can still be clicked to copy from); it
// gets its stop back when it becomes editable. A read-only box with a button of
// its own (a picker) keeps its stop. Call it again when read-only changes.
void updateReadOnlyFocus(QWidget* w);

} // namespace ui
