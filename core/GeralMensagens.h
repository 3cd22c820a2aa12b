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

protected:
    TGeral& geral();
};
