#pragma once
// Widths of boxes and columns from the font they are drawn with and from what
// they must show, so nothing is cut off whatever the font's size: a masked box
// fits its whole mask ("00.000.000/0000-00"), a box of n characters fits n
// characters (long boxes ask for a reasonable part and let the layout give the
// rest), a number box fits its widest value, a combo its longest item.
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace ui {

// Long boxes ask for at most this many characters; the layout may give more.
inline constexpr int MaxFittedChars = 30;
// A box that declares no length asks for this many.
inline constexpr int MinFittedChars = 10;

// The width a line edit needs to show `sample` whole (frame, margins, side
// buttons and caret included).
int lineEditWidthFor(const QLineEdit* edit, const QString& sample);
// The width of `chars` characters of ordinary upper-case text in `w`'s font.
int textWidthForChars(const QWidget* w, int chars);
// The sample text a line edit is sized for: its mask filled in, its widest
// number, or its maximum length in characters (capped); a few characters when
// the box declares nothing.
QString fittingSample(const QLineEdit* edit);

// Grows the edit's minimum width to show `sample` (by default its fitting sample).
void fitLineEdit(QLineEdit* edit, const QString& sample = {});
// Keeps a short box from stretching past what it holds: `chars` characters
// (or its fitting sample when 0), plus a little room.
void capLineEdit(QLineEdit* edit, int chars = 0);
// The width a combo needs to show `text` whole (frame and arrow included).
int comboWidthFor(const QComboBox* combo, const QString& text);
// Grows a combo's minimum width to its longest item (capped at MaxFittedChars),
// now and whenever its items change.
void fitComboBox(QComboBox* combo);

// Fits every line edit and combo under `root` (their Qt-internal parts aside).
void fitFields(QWidget* root);

} // namespace ui
