/*
 * Runs a registration form as a modal picker; the key in Local->Coringa is read only after mrOk.
 */
#include "SelecaoCadastro.h"
#include "Local.h"
#include "ufrmCad_SP.h"

int SelecionaNoCadastro(TfrmCad_SP& chamador, TfrmCad_SP& form) {
    form.Consulta = chamador.Consulta;
    // The cast selects the other overload; without it this call would recurse endlessly.
    return SelecionaNoCadastro(static_cast<QWidget&>(chamador), form);
}

int SelecionaNoCadastro(QWidget& chamador, TfrmCad_SP& form) {
    form.Secundaria = true;
    form.Position = TfrmSimples::poDesigned;
    form.move(chamador.mapToGlobal(QPoint(25, 25)));
    if (Local->ShowModal(form) != mrOk) return 0;
    return Local->Coringa.toInt();
}
