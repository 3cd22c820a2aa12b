#pragma once
// What a form needs registered before it can be used. The form says what is
// missing and where it is registered before the user types anything, and
// offers to open that registration, so nobody types a prescription or a day
// to be told at the end that it cannot be saved.
#include <QString>

namespace cadastros {

// The main menu's path of the form registered as `classe`
// ("Cadastro > Locais > Atendimento > Postos de Atendimento"); empty when no
// menu item opens it.
QString CaminhoNoMenu(const QString& classe);

// Whether the logged-in user may open that form: it is registered, and every
// operation along its menu path is held.
bool PodeAbrir(const QString& classe);

// How the registration opens when the user accepts.
enum class Abertura {
    // A window of its own beside the others: for set-ups of several steps,
    // offered before the caller's own window opens.
    Janela,
    // Over the caller, which keeps what was typed and carries on when the
    // registration closes.
    Modal,
};

// The text that says what is missing and where it is registered:
// `falta`, then "O cadastro fica em <menu path>.".
QString TextoFalta(const QString& falta, const QString& classe);

// Shows TextoFalta; when the user may open the registration, asks "Deseja
// abrir esse cadastro agora?" and opens it on Yes (through the form registry).
// Returns whether it was opened (for Modal: shown and closed again).
bool OfereceCadastro(const QString& falta, const QString& classe, Abertura abertura);

} // namespace cadastros
