/*
 * Checks a justification's length and a document's time limit, telling the user through
 * Local->MSG_OK and returning false when a check fails.
 */
#include "Justificativa.h"
#include "core/Local.h"

#include <QLabel>
#include <QPushButton>

namespace fiscal {

bool JustificativaAceita(const QString& texto, const LimitesJustificativa& limites) {
    auto recusa = [&](const QString& quanto, int n) {
        Local->MSG_OK(QStringLiteral("%1 deve conter no %2 %3 caracteres!").arg(limites.sujeito, quanto).arg(n), limites.iconeErro);
        return false;
    };
    if (texto.size() < limites.minimo) return recusa(QStringLiteral("mínimo"), limites.minimo);
    // Both bounds are inclusive: with 15 and 255, those two lengths pass.
    if (limites.maximo > 0 && texto.size() > limites.maximo) return recusa(QStringLiteral("máximo"), limites.maximo);
    return true;
}

bool MostraPrazo(bool dentro, QLabel* aviso, QPushButton* confirma) {
    aviso->setVisible(!dentro);
    confirma->setEnabled(dentro);
    return dentro;
}

bool ConfirmaPrazo(bool dentro, QLabel* aviso, QPushButton* confirma) {
    // The label and button are updated first, so they match the answer returned.
    if (MostraPrazo(dentro, aviso, confirma)) return true;
    Local->MSG_OK(aviso->text(), true);
    return false;
}

} // namespace fiscal
