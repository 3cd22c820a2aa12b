#include "ufrmHistoricoGarantia.h"
#include "AgenteGarantia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmHistoricoGarantia::TfrmHistoricoGarantia(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmHistoricoGarantia"_s);
    setWindowTitle(u"Inclusão Histórico de Solicitação"_s);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(u"Descrição do Evento:"_s, this));
    mmoEvento = NovoCampo<QPlainTextEdit>(this, "mmoEvento", u"Descrição do Evento"_s);
    mmoEvento->setTabChangesFocus(true);
    // What the note's column holds.
    LimitaTexto(mmoEvento, garantias::TamanhoNota);
    lay->addWidget(mmoEvento, 1);
    chkConfidencial = NovaCaixa(this, "chkConfidencial", u"Mensagem Confidencial"_s);
    lay->addWidget(chkConfidencial);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = NovoBotaoAcao(this, "btnSalvar", u"Salvar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);
    resize(460, 240);
    Liga(btnSalvar, &QPushButton::clicked, &TfrmHistoricoGarantia::btnSalvarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
}

void TfrmHistoricoGarantia::btnSalvarClick() {
    if (mmoEvento->toPlainText().trimmed().isEmpty()) {
        Local->MSG_OK(u"Digite alguma observação!"_s);
        mmoEvento->setFocus();
        return;
    }
    const garantias::Resultado r =
            garantias::IncluiNota(*DM->ADOConnection1, garantias::AgenteLogado(), idSolicitacao,
                                  mmoEvento->toPlainText(), chkConfidencial->isChecked());
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    setModalResult(mrOk);
}
