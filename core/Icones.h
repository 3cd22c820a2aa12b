#pragma once
#include <QIcon>
#include <QStyle>

// The program's pictures: its own icon, and the toolbar pictures taken from
// one installed icon theme so that they share a style and a size.
namespace Icones {

// The program's icon (windows, MDI children, the about box).
QIcon Programa();

// The button that shows or hides a typed password: an eye, crossed out while
// the password is shown (a click hides it again).
QIcon VerSenha(bool senhaVisivel);

// The picture called `nome` in the icon theme; the style's standard picture
// `reserva` when no installed theme has it, so the program runs without any.
QIcon DoTema(const char* nome, QStyle::StandardPixmap reserva);

// The theme the toolbars draw from, chosen once: the one the program ships
// its choice of pictures for when it is installed, else the desktop's own.
void EscolheTema();

// The status picture of a service order in the order lists, by the picture
// number the status row carries (4 also marks an order waiting for delivery).
// Each number has its own colour and sign; a number without a picture of its
// own gets a grey question mark, so a new status still shows something.
QIcon StatusOS(int nnImagem);

} // namespace Icones
