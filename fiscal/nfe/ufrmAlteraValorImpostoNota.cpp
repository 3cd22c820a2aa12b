/*
 * Lets the user type three tax amounts and closes with OK or Cancel. The amounts live only in the
 * edits: the getters read them at each call, so the caller must fetch them while the form still
 * exists.
 */
#include "ufrmAlteraValorImpostoNota.h"
#include "core/ModalResult.h"
#include "platform/ui/NumericEdits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAlteraValorImpostoNota::TfrmAlteraValorImpostoNota(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraValorImpostoNota"));
    setWindowTitle(QStringLiteral("Alterar Valores Impostos"));
    auto edit = [this](const char* nome) {
        auto* e = new TFloatEdt(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtIcms = edit("edtIcms");
    edtIPI = edit("edtIPI");
    edtICMSST = edit("edtICMSST");
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    // Keeps Qt from making this the button that Enter presses while an edit has the focus, so
    // amounts are not confirmed by a stray key.
    btnAlterar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("ICMS (R$):"), edtIcms);
    campos->addRow(QStringLiteral("IPI (R$):"), edtIPI);
    campos->addRow(QStringLiteral("ICMS  ST (R$):"), edtICMSST);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAlterar);
    botoes->addWidget(btnCancelar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(campos);
    lay->addLayout(botoes);

    Liga(btnAlterar, &QPushButton::clicked, [this] { btnAlterarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// The amounts are not checked here: OK means only that the user confirmed what the edits hold.
void TfrmAlteraValorImpostoNota::btnAlterarClick() { setModalResult(mrOk); }

// The edit yields a double, and rounding makes it a whole number of cents: 12.344 typed gives
// 12.34. The other two getters work the same way.
Currency TfrmAlteraValorImpostoNota::vlICMS() const {
    return Currency::fromDouble(edtIcms->Valor()).roundedToCents();
}
Currency TfrmAlteraValorImpostoNota::vlIPI() const {
    return Currency::fromDouble(edtIPI->Valor()).roundedToCents();
}
Currency TfrmAlteraValorImpostoNota::vlICMSST() const {
    return Currency::fromDouble(edtICMSST->Valor()).roundedToCents();
}
