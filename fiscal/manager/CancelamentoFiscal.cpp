/*
 * Checks a justification's length and a document's time limit, telling the user through
 * Local->MSG_OK, and builds the labels and fields the dialogs use. ConfirmaPrazo goes through
 * MostraPrazo, so the warning and the button are refreshed before it answers. The builders hand
 * each widget to the parent given as `pai`.
 */
#include "CancelamentoFiscal.h"
#include "core/Local.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fiscal {

bool JustificativaAceita(const QString& texto, const LimitesJustificativa& limites) {
    // With the default subject and a minimum of 15 it says "A justificativa deve conter no mínimo
    // 15 caracteres!". Returning false lets each check report and refuse in one statement.
    auto recusa = [&](const QString& quanto, int n) {
        Local->MSG_OK(QStringLiteral("%1 deve conter no %2 %3 caracteres!")
                              .arg(limites.sujeito, quanto)
                              .arg(n),
                      limites.iconeErro);
        return false;
    };
    if (texto.size() < limites.minimo) return recusa(QStringLiteral("mínimo"), limites.minimo);
    if (limites.maximo > 0 && texto.size() > limites.maximo)
        return recusa(QStringLiteral("máximo"), limites.maximo);
    return true;
}

bool MostraPrazo(bool dentro, QLabel* aviso, QPushButton* confirma) {
    aviso->setVisible(!dentro);
    confirma->setEnabled(dentro);
    return dentro;
}

bool ConfirmaPrazo(bool dentro, QLabel* aviso, QPushButton* confirma) {
    if (MostraPrazo(dentro, aviso, confirma)) return true;
    // Reuses the label's text, so the message and the on-screen warning agree.
    Local->MSG_OK(aviso->text(), true);
    return false;
}

QLabel* TituloFiscal(QWidget* pai, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(12);
    l->setFont(f);
    return l;
}

QLineEdit* CampoLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

QLabel* RotuloLeitura(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel* AvisoPrazo(QWidget* pai, const char* nome, const QString& texto, const QString& cor) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cor));
    // MostraPrazo makes it visible once the limit has passed.
    l->hide();
    return l;
}

} // namespace fiscal
