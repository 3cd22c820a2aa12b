/*
 * Builds a small dialog with two integer boxes and a reason line, and lets it end with mrOk only
 * when all three pass the checks behind its button. The values stay in the public fields, where
 * whoever opened the dialog reads them after the modal result. A refused check shows a message,
 * moves the focus to the field at fault and leaves the dialog open.
 */
#include "ufrmInutilizaNumeracaoNFCe.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/ui/NumericEdits.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInutilizaNumeracaoNFCe::TfrmInutilizaNumeracaoNFCe(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmInutilizaNumeracaoNFCe"));
    setWindowTitle(QStringLiteral("Inutilizar numeração de NFCe"));
    edtNumeroInicial = new TIntegerEdt(this);
    edtNumeroInicial->setObjectName(QStringLiteral("edtNumeroInicial"));
    edtNumeroInicial->setValor(0);
    edtNumeroFinal = new TIntegerEdt(this);
    edtNumeroFinal->setObjectName(QStringLiteral("edtNumeroFinal"));
    edtNumeroFinal->setValor(0);
    edtJustificativa = new QLineEdit(this);
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    btnInutilizar = new QPushButton(QStringLiteral("Inutilizar"), this);
    btnInutilizar->setObjectName(QStringLiteral("btnInutilizar"));
    // Push buttons in a QDialog are auto-default; with this off, Enter in a box does not press the
    // button.
    btnInutilizar->setAutoDefault(false);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nº inicial"), edtNumeroInicial);
    campos->addRow(QStringLiteral("Nº final"), edtNumeroFinal);
    campos->addRow(QStringLiteral("Justificativa"), edtJustificativa);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(campos);
    lay->addWidget(btnInutilizar, 0, Qt::AlignRight);
    resize(380, 160);

    Liga(btnInutilizar, &QPushButton::clicked, [this] { btnInutilizarClick(); });
}

void TfrmInutilizaNumeracaoNFCe::btnInutilizarClick() {
    const auto recusa = [](const QString& texto, QWidget* foco) {
        Local->MSG_OK(texto);
        foco->setFocus();
    };
    // Each check returns through the lambda, so the first one that fails ends the method and mrOk
    // is not set.
    if (edtNumeroInicial->Valor() <= 0)
        return recusa(QStringLiteral("Digite o número inicial"), edtNumeroInicial);
    if (edtNumeroFinal->Valor() <= 0)
        return recusa(QStringLiteral("Digite o número final"), edtNumeroFinal);
    // A range whose last number is below its first voids nothing the user meant.
    if (edtNumeroFinal->Valor() < edtNumeroInicial->Valor())
        return recusa(QStringLiteral("O número final deve ser maior ou igual ao número inicial"),
                      edtNumeroFinal);
    // A reason made only of blanks counts as empty; the box itself keeps its text untrimmed.
    if (edtJustificativa->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Digite a justificativa"), edtJustificativa);
    // Here 1 <= first <= last holds: 10 to 10 passes as a range of one number, 10 to 9 was refused
    // above.
    setModalResult(mrOk);
}
