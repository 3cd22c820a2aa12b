/*
 * Asks for an instalment count and its fee percentage, and closes with mrOk only once both pass
 * the checks in btnGravarClick. Nothing is stored or copied here: the values stay in the two
 * edits, so the caller must read them before the form is destroyed.
 */
#include "ufrmAdicionaTaxas.h"
#include "core/Local.h"
#include "platform/ui/NumericEdits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAdicionaTaxas::TfrmAdicionaTaxas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAdicionaTaxas"));
    setWindowTitle(QStringLiteral("Adicionar Taxa"));

    iedtParcelas = new TIntegerEdt(this);
    iedtParcelas->setObjectName(QStringLiteral("iedtParcelas"));
    iedtParcelas->setToolTip(QStringLiteral("Qt. Parcelas"));
    iedtParcelas->setMaxDigitado(3);
    fedtTaxa = new TFloatEdt(this);
    fedtTaxa->setObjectName(QStringLiteral("fedtTaxa"));
    fedtTaxa->setToolTip(QStringLiteral("Taxa"));
    fedtTaxa->setMaxDigitado(6);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Qt. Parcelas"), this), 0, 0);
    campos->addWidget(iedtParcelas, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Taxa"), this), 0, 1);
    auto* taxa = new QHBoxLayout;
    taxa->addWidget(fedtTaxa);
    taxa->addWidget(new QLabel(QStringLiteral("%"), this));
    campos->addLayout(taxa, 1, 1);

    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    // Keeps Enter in a field from pressing the button, as Qt dialogs do with auto-default buttons.
    btnGravar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(campos);
    lay->addLayout(botoes);
    iedtParcelas->setFocus();

    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
}

// A count or a fee below zero is as missing as zero; a fee above 100% only
// sends the user back to it.
void TfrmAdicionaTaxas::btnGravarClick() {
    // The count is checked before the fee, so with both fields empty the user hears about the
    // count first.
    if (iedtParcelas->Valor() <= 0) {
        Local->MSG_OK(QStringLiteral("Informe a quantidade de parcelas!"));
        iedtParcelas->setFocus();
        return;
    }
    if (fedtTaxa->Valor() <= 0) {
        Local->MSG_OK(QStringLiteral("Informe a taxa correspondente!"));
        fedtTaxa->setFocus();
        return;
    }
    // Exactly 100 passes and 100.5 does not. This refusal shows no message, so the returning focus
    // is the only sign.
    if (fedtTaxa->Valor() > 100) {
        fedtTaxa->setFocus();
        return;
    }
    // Reached only with a count of at least 1 and a fee above 0 and up to 100.
    setModalResult(mrOk);
}

void TfrmAdicionaTaxas::btnCancelarClick() { setModalResult(mrCancel); }
