#pragma once
// TGeral's message boxes. Every one goes through the dialog seam.
#include "ModalResult.h"

#include <QString>
#include <exception>

class QDialog;
class TGeral;

class TGeralMensagens {
public:
    // Information box (error icon when IconeDeErro); returns mrOk.
    int MSG_OK(const QString& Texto, bool IconeDeErro = false);
    // "Erro: <class>." CR "Menssagem: <message>" with the error icon; returns mrOk.
    int MSG_ERRO(const std::exception& E);
    // OK/Cancel question; returns mrOk or mrCancel.
    int MSG_OK_CANCELAR(const QString& Texto);
    // Yes/No question; returns mrYes (6) or mrNo (7).
    int MSG_SIM_NAO(const QString& Texto);
    // Shows a form modally through the seam and returns its result.
    int ShowModal(QDialog& form);
    // A word that asks nothing ("Registro gravado com sucesso."): it shows for
    // a while in the main window's status bar and goes away by itself. Without
    // a main window (a tool run on its own) it is not shown.
    void AvisoBarraDeStatus(const QString& Texto);
    // How long such a word stays on the status bar.
    static constexpr int DuracaoAvisoMs = 15000;

protected:
    TGeral& geral();
};
