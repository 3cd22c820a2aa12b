#pragma once
// A window of its own always whole on the screen it opens on: never larger
// than the screen's free area (the task bar left out), its title bar in sight.
class QWidget;

namespace ui {

// The height of a window's frame and title bar, at least.
inline constexpr int MolduraMinima = 32;

// Shrinks `janela` (a top-level window) to its screen's available area,
// frame included, and moves it inside; a window that fits is left as it is.
void CabeNaTela(QWidget* janela);

} // namespace ui
