#pragma once
// The laboratory operations a user holds come from the centres the user
// belongs to, loaded at login (the next login sees changes made since).

namespace lab {

// Whether the logged-in user holds the laboratory operation `codigo`
// (lab::OperacaoVisualizar, lab::OperacaoRejeitar...).
bool PossuiOperacao(int codigo);

} // namespace lab
