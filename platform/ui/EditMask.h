#pragma once
// Edit masks written the way the forms write them ("!99/99/9999;1;_",
// "00000-000;0;_", "\De: !99/99/9999  \até:  !99/99/9999;1;_"): the mask, then
// whether the text keeps the literals (1) or only what was typed (0), then the
// character shown in the empty places.
//
// Mask characters: 0 digit required, 9 digit optional, # digit or sign
// optional, L letter required, l letter optional, A letter or digit required,
// a letter or digit optional, C any character required, c any optional,
// > upper case from here, < lower case, <> no conversion, \ the next character
// is a literal, _ a blank, ! (optional places as leading blanks) ignored; any
// other character is a literal.
#include <QString>

class QLineEdit;

namespace ui {

// The Qt input mask for such a mask ("" for an empty one).
QString qtInputMask(const QString& editMask);

// Puts the mask on the edit ("" removes it); the edit remembers it.
void setEditMask(QLineEdit* edit, const QString& editMask);
QString editMask(const QLineEdit* edit);

// The edit's text with the literals and a blank for every empty place
// ("  /  /    " for an empty date).
QString maskEditText(const QLineEdit* edit);
// The edit's value: the whole text when the mask keeps its literals, else only
// the typed places (blanks for the empty ones). Without a mask, the text.
QString maskText(const QLineEdit* edit);

} // namespace ui
