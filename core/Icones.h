#pragma once
#include <QIcon>
#include <QStyle>

// The program's pictures: its own icon, and the toolbar pictures taken from
// one installed icon theme so that they share a style and a size.
namespace Icones {

// The program's icon (windows, MDI children, the about box).
QIcon Programa();

// The picture called `nome` in the icon theme; the style's standard picture
// `reserva` when no installed theme has it, so the program runs without any.
QIcon DoTema(const char* nome, QStyle::StandardPixmap reserva);

// The theme the toolbars draw from, chosen once: the one the program ships
// its choice of pictures for when it is installed, else the desktop's own.
void EscolheTema();

} // namespace Icones
