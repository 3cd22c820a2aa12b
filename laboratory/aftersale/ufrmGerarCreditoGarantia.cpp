#include "ufrmGerarCreditoGarantia.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/ui/NumericEdits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmGerarCreditoGarantia::TfrmGerarCreditoGarantia(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmGerarCreditoGarantia"_s);
    setWindowTitle(u"Crédito Garantia"_s);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(u"Valor Crédito"_s, this));
    edtCredito = NovoCampo<TFloatEdt>(this, "edtCredito", u"Valor Crédito"_s);
    edtCredito->setValor(0);
    edtCredito->MostraValor();
    lay->addWidget(edtCredito);
    lay->addWidget(new QLabel(u"Descrição"_s, this));
    edtDescricao = NovoCampo<QPlainTextEdit>(this, "edtDescricao", u"Descrição"_s);
    edtDescricao->setTabChangesFocus(true);
    // The description and the amount make one note of the column's size.
    LimitaTexto(edtDescricao, garantias::TamanhoDescricaoCredito);
    lay->addWidget(edtDescricao, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = NovoBotaoAcao(this, "btnSalvar", u"Salvar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);
    resize(400, 240);
    Liga(btnSalvar, &QPushButton::clicked, &TfrmGerarCreditoGarantia::btnSalvarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
}

Currency TfrmGerarCreditoGarantia::Valor() const {
    return Currency::fromDouble(edtCredito->Valor()).roundedToCents();
}

QString TfrmGerarCreditoGarantia::Descricao() const { return edtDescricao->toPlainText(); }

void TfrmGerarCreditoGarantia::btnSalvarClick() {
    const QString recusa = garantias::RecusaCredito(Valor(), Descricao(), Limites);
    if (!recusa.isEmpty()) {
        Local->MSG_OK(recusa, true);
        if (Valor() <= Currency()) edtCredito->setFocus();
        return;
    }
    setModalResult(mrOk);
}
