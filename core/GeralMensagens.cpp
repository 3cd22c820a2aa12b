#include "GeralMensagens.h"
#include "DialogSeam.h"
#include "Geral.h"
#include "platform/db/Exception.h"

#include <QApplication>

TGeral& TGeralMensagens::geral() { return static_cast<TGeral&>(*this); }

static QString appTitle() { return QApplication::applicationDisplayName(); }

int TGeralMensagens::MSG_OK(const QString& Texto, bool IconeDeErro) {
    MessageRequest r;
    r.title = appTitle();
    r.text = Texto;
    r.icon = IconeDeErro ? MsgIcon::Error : MsgIcon::Information;
    r.standardButtons = {mrOk};
    DialogSeam::message(r);
    return mrOk;
}

int TGeralMensagens::MSG_ERRO(const std::exception& E) {
    MessageRequest r;
    r.title = appTitle();
    r.text = QStringLiteral("Erro: ") + ivelo::exceptionClassName(E) + QStringLiteral(".") + QChar(13) +
             QStringLiteral("Menssagem: ") + ivelo::exceptionMessage(E);
    r.icon = MsgIcon::Error;
    r.standardButtons = {mrOk};
    DialogSeam::message(r);
    return mrOk;
}

int TGeralMensagens::MSG_OK_CANCELAR(const QString& Texto) {
    MessageRequest r;
    r.title = appTitle();
    r.text = Texto;
    r.icon = MsgIcon::Question;
    r.standardButtons = {mrOk, mrCancel};
    r.cancelIndex = 1;
    return DialogSeam::message(r);
}

int TGeralMensagens::MSG_SIM_NAO(const QString& Texto) {
    MessageRequest r;
    r.title = appTitle();
    r.text = Texto;
    r.icon = MsgIcon::Question;
    r.standardButtons = {mrYes, mrNo};
    r.cancelIndex = 1;
    return DialogSeam::message(r);
}

int TGeralMensagens::ShowModal(QDialog& form) { return DialogSeam::showModal(form); }
