#pragma once
// The checks every cancel or void dialog of a fiscal document makes before
// it goes on: the typed justification's length, and the document's time
// limit, asked again when the user confirms (the dialog may have stood open
// past it).
#include <QString>

class QLabel;
class QPushButton;

namespace fiscal {

struct LimitesJustificativa {
    int minimo = 0;
    int maximo = 0;                                         // 0: no upper limit
    QString sujeito = QStringLiteral("A justificativa");    // what the messages call it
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

} // namespace fiscal
