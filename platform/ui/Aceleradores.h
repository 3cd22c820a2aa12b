#pragma once
// Alt accelerators ("&" in a caption) that never clash: within one window
// every caption keeps its letter unless an earlier one holds it, and then
// takes another letter of its own text; within a menu bar and each menu every
// item gets a letter. The same walk that hands the letters out tells a test
// what still clashes.
#include <QChar>
#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;
class QWidget;

namespace ui {

// The letter after a single "&" of the caption (lower case), or a null QChar.
QChar Acelerador(const QString& texto);

// The caption with its letter moved to one not in `usados` (its own first,
// then the first letters of its words, then any letter); without "&" when
// none is free. A caption without "&" gets one only when `sempre`.
QString ComAceleradorLivre(const QString& texto, const QString& usados, bool sempre);

// Resolves the clashes among the captions of a window (its tool buttons
// first, then tabs, buttons, group boxes and labels in their order).
void DistribuiAceleradores(QWidget* janela);
// The clashes of a window, as "Alt+x: caption, caption".
QStringList ConflitosAceleradores(QWidget* janela);

// Gives every item of the bar and of each menu under it a letter of its own.
void DistribuiAceleradores(QMenuBar* barra);
void DistribuiAceleradores(QMenu* menu);
// The clashes of the bar and its menus, and the top menus without a letter.
QStringList ConflitosAceleradores(QMenuBar* barra);

} // namespace ui
