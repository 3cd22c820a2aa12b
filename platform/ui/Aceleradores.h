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

// The letters (lower case) Alt+letter reaches in a window, visible or not yet
// (a page not shown holds captions that will be).
QString LetrasUsadas(QWidget* janela);

// Gives every item of the bar and of each menu under it a letter of its own.
void DistribuiAceleradores(QMenuBar* barra);
// The bar's own menus give way to the windows open under it: a menu keeps
// the letter it was given while no letter of `reservadas` takes it, else
// takes another of its caption, else goes without one (F10 and Alt alone
// still reach it). The items inside the menus keep theirs: they answer only
// while their menu is open.
void CedeAceleradores(QMenuBar* barra, const QString& reservadas);
void DistribuiAceleradores(QMenu* menu);
// The clashes of the bar and its menus, and the top menus without a letter.
QStringList ConflitosAceleradores(QMenuBar* barra);

} // namespace ui
