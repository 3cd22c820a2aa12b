#pragma once
// The two looks of a field that cannot be typed in, the same on every form:
// a read-only value (a code, a computed margin, what came with a picked
// record) reads as plainly as an editable one but sits on a tinted, flat box;
// a disabled field (a whole page while the record is only being browsed) is
// greyed, its text still legible.
class QWidget;

namespace ui {

// Adds the looks to the application's style sheet, once.
void installFieldStyle();

// Brings a widget's look up to date after its read-only state changed (the
// look of text editors and spin boxes is keyed on their "readOnly" property).
void refreshFieldStyle(QWidget* w);

// A read-only box shows its text from the start (a long address, a name),
// and the whole text as its tip when it does not fit; kept at every change of
// the text. Boxes that are not read-only are left alone.
void showFromStart(QWidget* w);

} // namespace ui
