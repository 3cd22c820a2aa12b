/*
 * Turns the program's message calls into requests to the dialog seam. The box methods share one
 * local helper that fills in the request, while modal forms go to the seam as they are. Status bar
 * notices bypass the seam and are written straight on the main window.
 */
#include "GeralMensagens.h"
#include "DialogSeam.h"
#include "Geral.h"
#include "platform/db/Exception.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

// The downcast holds only for an object that is the base part of a TGeral; a TGeralMensagens on
// its own must not reach it.
TGeral& TGeralMensagens::geral() { return static_cast<TGeral&>(*this); }

namespace {

// A standard box under the application's title; of two buttons the second
// answers Esc.
int mensagem(const QString& texto, MsgIcon icone, const QList<int>& botoes) {
    MessageRequest r;
    r.title = TituloPrograma();
    r.text = texto;
    r.icon = icone;
    r.standardButtons = botoes;
    // The index counts from 0: with {mrYes, mrNo} Esc answers mrNo.
    if (botoes.size() > 1) r.cancelIndex = 1;
    return DialogSeam::message(r);
}

} // namespace

int TGeralMensagens::MSG_OK(const QString& Texto, bool IconeDeErro) {
    // The seam's answer is dropped, so callers get mrOk however the box was closed.
    mensagem(Texto, IconeDeErro ? MsgIcon::Error : MsgIcon::Information, {mrOk});
    return mrOk;
}

int TGeralMensagens::MSG_ERRO(const std::exception& E) {
    mensagem(QStringLiteral("Erro: ") + ivelo::exceptionClassName(E) + QStringLiteral(".") +
                     QChar(13) + QStringLiteral("Menssagem: ") + ivelo::exceptionMessage(E),
             MsgIcon::Error, {mrOk});
    return mrOk;
}

int TGeralMensagens::MSG_OK_CANCELAR(const QString& Texto) {
    return mensagem(Texto, MsgIcon::Question, {mrOk, mrCancel});
}

int TGeralMensagens::MSG_SIM_NAO(const QString& Texto) {
    return mensagem(Texto, MsgIcon::Question, {mrYes, mrNo});
}

int TGeralMensagens::ShowModal(QDialog& form) { return DialogSeam::showModal(form); }

void TGeralMensagens::AvisoBarraDeStatus(const QString& Texto) {
    auto* principal = qobject_cast<QMainWindow*>(geral().JanelaPrincipal.data());
    if (!principal) return;
    principal->statusBar()->showMessage(Texto, DuracaoAvisoMs);
}
