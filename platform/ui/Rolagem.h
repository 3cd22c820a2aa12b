#pragma once
// What a window lays out may need more room than a small screen gives it:
// then it scrolls instead of being crushed (rows laid over each other,
// boxes a few pixels tall).
class QScrollArea;
class QWidget;

namespace ui {

// Moves what `pagina` lays out into a scroll area that fills it. The page
// still asks for the room its content wants; given less it scrolls up and
// down (keeping the content's width). Nothing when the page has no layout
// or already scrolls; the scroll area otherwise.
QScrollArea* RolaConteudo(QWidget* pagina);

} // namespace ui
