#pragma once

class QWidget;
class TfrmCad_SP;

// Opens `form` in pick mode over `chamador`: look-up only when the caller is,
// placed 25 pixels right and below the caller's client origin. Returns the
// chosen key, or 0 when the user chose nothing.
int SelecionaNoCadastro(TfrmCad_SP& chamador, TfrmCad_SP& form);
// The same from a form that is no registration (never look-up only).
int SelecionaNoCadastro(QWidget& chamador, TfrmCad_SP& form);
