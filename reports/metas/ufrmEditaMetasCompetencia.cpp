/*
 * Lets the user edit three related amounts and closes with mrOk only when none is negative. The
 * constructor ties the end of editing in one field to a proposal for the fields after it, so
 * values flow downwards from Standart to Premium to Master. The caller has to set the percentages
 * before the dialog is shown, because the handlers read them as each edit finishes. Nothing is
 * stored here: after mrOk the amounts are still in the edits.
 */
#include "ufrmEditaMetasCompetencia.h"
#include "Metas.h"
#include "core/Local.h"
#include "platform/ui/NumericEdits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
TFloatEdt* campoMeta(QWidget* pai, const char* nome) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// The amount is brought to cents before it is compared or multiplied, so 100.126 typed in a field
// counts as 100.13 in the proposals as well as in the check on saving.
Currency valorCampoMeta(const TFloatEdt* e) {
    return Currency::fromDouble(e->Valor()).roundedToCents();
}
} // namespace

TfrmEditaMetasCompetencia::TfrmEditaMetasCompetencia(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmEditaMetasCompetencia"_s);
    setWindowTitle(u"Editar Metass"_s);
    edtStandart = campoMeta(this, "edtStandart");
    edtPremium = campoMeta(this, "edtPremium");
    edtMaster = campoMeta(this, "edtMaster");
    btnSalvar = new QPushButton(u"Salvar"_s, this);
    btnSalvar->setObjectName(u"btnSalvar"_s);
    btnCancelar = new QPushButton(u"Cancelar"_s, this);
    btnCancelar->setObjectName(u"btnCancelar"_s);
    // Without this, Enter in a field of a dialog could press a button; here it should only finish
    // the edit.
    for (QPushButton* b : {btnSalvar, btnCancelar}) b->setAutoDefault(false);

    auto* campos = new QFormLayout;
    campos->addRow(u"Meta Standart"_s, edtStandart);
    campos->addRow(u"Meta Premium"_s, edtPremium);
    campos->addRow(u"Meta Master"_s, edtMaster);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addLayout(botoes);

    // Enter (as Tab) and the focus leaving both finish the edit.
    Liga(edtStandart, &QLineEdit::editingFinished, &TfrmEditaMetasCompetencia::edtStandartExit);
    Liga(edtPremium, &QLineEdit::editingFinished, &TfrmEditaMetasCompetencia::edtPremiumExit);
    Liga(btnSalvar, &QPushButton::clicked, &TfrmEditaMetasCompetencia::btnSalvarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(300, 160);
}

// Overwrites whatever Premium and Master held, including amounts typed by hand, so Standart has to
// be settled first.
void TfrmEditaMetasCompetencia::edtStandartExit() {
    const Currency standart = valorCampoMeta(edtStandart);
    edtPremium->setValor(metas::Proposta(standart, prPremium).toDouble());
    edtMaster->setValor(metas::Proposta(standart, prMaster).toDouble());
}

// Master is derived from Standart, not from Premium: the amount just typed in Premium does not
// enter the calculation.
void TfrmEditaMetasCompetencia::edtPremiumExit() {
    edtMaster->setValor(metas::Proposta(valorCampoMeta(edtStandart), prMaster).toDouble());
}

void TfrmEditaMetasCompetencia::btnSalvarClick() {
    // The fields are checked in screen order; the first negative one gets the focus and the dialog
    // stays open. Zero is accepted.
    for (TFloatEdt* e : {edtStandart, edtPremium, edtMaster}) {
        if (valorCampoMeta(e) < Currency()) {
            Local->MSG_OK(u"Informe um valor maior ou igual a zero!"_s);
            e->setFocus();
            return;
        }
    }
    setModalResult(mrOk);
}
