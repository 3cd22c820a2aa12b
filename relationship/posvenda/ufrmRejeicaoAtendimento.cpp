#include "ufrmRejeicaoAtendimento.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// What the post-sale record keeps of the note.
constexpr int TamanhoObservacaoRejeicao = 500;
} // namespace

TfrmRejeicaoAtendimento::TfrmRejeicaoAtendimento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmRejeicaoAtendimento"_s);
    setWindowTitle(u"Rejeição do Atendimentos"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    cmbStatus = NovoCombo(this, "cmbStatus", u"Status da Ligação"_s);
    edtObservacao = NovoCampo<QPlainTextEdit>(this, "edtObservacao", u"Observação"_s);
    edtObservacao->setPlaceholderText(u" Obeservação..."_s);
    edtObservacao->setTabChangesFocus(true);
    LimitaTexto(edtObservacao, TamanhoObservacaoRejeicao);
    btnAdicionar = NovoBotaoAcao(this, "btnAdicionar", u"Adicionar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Status da Ligação:"_s, cmbStatus);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(edtObservacao, 1);
    l->addLayout(botoes);
    Liga(btnAdicionar, &QPushButton::clicked, [this] { setModalResult(mrOk); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(420, 240);
}

void TfrmRejeicaoAtendimento::FormShow() {
    TfrmSimples::FormShow();
    MontaStatus();
}

void TfrmRejeicaoAtendimento::MontaStatus() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            u"SELECT idStatusPosVenda, nmStatusPosVenda FROM comStatusPosVenda WHERE flRejeicao = 1 ORDER BY nmStatusPosVenda"_s,
            QString(), u"idStatusPosVenda"_s, u"nmStatusPosVenda"_s, cmbStatus);
}

int TfrmRejeicaoAtendimento::idStatus() const { return TGeral::ChaveComboBox(cmbStatus); }

QString TfrmRejeicaoAtendimento::Observacao() const {
    return edtObservacao->toPlainText().trimmed();
}
