#pragma once
// What the cancel and void dialogs of the fiscal documents share: the
// checks they make before going on (the typed justification's length, the
// document's time limit asked again when the user confirms, since the dialog
// may have stood open past it) and the pieces they are built of.
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace fiscal {

struct LimitesJustificativa {
    int minimo = 0;
    int maximo = 0;                                      // 0: no upper limit
    QString sujeito = QStringLiteral("A justificativa"); // what the messages call it
    bool iconeErro = true;
};

// False, after telling the user, when `texto` is shorter or longer than the
// limits allow. The caller decides whether blanks count (trimmed or as typed).
bool JustificativaAceita(const QString& texto, const LimitesJustificativa& limites);

// Shows the limit's warning and disables the confirming button when the
// document may no longer be cancelled, the other way round when it may;
// returns `dentro`.
bool MostraPrazo(bool dentro, QLabel* aviso, QPushButton* confirma);
// At confirmation: false, with the warning also shown as a message, when the
// document is past its limit.
bool ConfirmaPrazo(bool dentro, QLabel* aviso, QPushButton* confirma);

// ---- pieces
// The bold title at the top ("lblTitulo").
QLabel* TituloFiscal(QWidget* pai, const QString& texto);
// A document field the user reads (and may copy) but does not change.
QLineEdit* CampoLeitura(QWidget* pai, const char* nome);
QLabel* RotuloLeitura(QWidget* pai, const char* nome);
// The warning of a document past its time limit, hidden until it is.
QLabel* AvisoPrazo(QWidget* pai, const char* nome, const QString& texto, const QString& cor);

} // namespace fiscal
