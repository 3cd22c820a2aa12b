#include "ufrmFeedbackVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/RadioGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// What a feedback keeps of its comment.
constexpr int TamanhoComentarioFeedback = 200;
} // namespace

TfrmFeedbackVenda::TfrmFeedbackVenda(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmFeedbackVenda"_s);
    setWindowTitle(u"Elogios e Reclamações"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    rgTipoFeedback = NovoCampo<RadioGroup>(this, "rgTipoFeedback", u"Tipo de Feedback"_s);
    rgTipoFeedback->setTitle(u"Tipo de Feedback:"_s);
    rgTipoFeedback->setColumns(3);
    rgTipoFeedback->setItems({u"Todos"_s, u"Positivo"_s, u"Negativo"_s});
    rgTipoFeedback->setItemIndex(posvenda::TiposTodos);
    cmbFeedback = NovoCombo(this, "cmbFeedback", u"Feedback"_s);
    edtObservacao = NovoCampo<QPlainTextEdit>(this, "edtObservacao", u"Comentário"_s);
    edtObservacao->setPlaceholderText(u" Digite um observação..."_s);
    edtObservacao->setTabChangesFocus(true);
    LimitaTexto(edtObservacao, TamanhoComentarioFeedback);
    btnAdicionar = NovoBotaoAcao(this, "btnAdicionar", u"Adicionar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);

    auto* g = new QGridLayout;
    g->addWidget(rgTipoFeedback, 0, 0);
    Celula(g, 1, 0, u"Feedback:"_s, cmbFeedback);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(edtObservacao, 1);
    l->addLayout(botoes);
    Liga(rgTipoFeedback, &RadioGroup::itemIndexChanged, &TfrmFeedbackVenda::MontaFeedback);
    Liga(btnAdicionar, &QPushButton::clicked, &TfrmFeedbackVenda::btnAdicionarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(440, 300);
}

void TfrmFeedbackVenda::FormShow() {
    TfrmSimples::FormShow();
    MontaFeedback();
}

void TfrmFeedbackVenda::MontaFeedback() {
    if (!m_tiposLidos) {
        m_tipos = posvenda::LeTiposFeedback(*DM->ADOConnection1);
        m_tiposLidos = true;
    }
    // The kinds' positions are the filter's values.
    posvenda::PreencheTiposFeedback(cmbFeedback, m_tipos, rgTipoFeedback->ItemIndex());
}

void TfrmFeedbackVenda::btnAdicionarClick() {
    if (idTipoFeedback() == 0) {
        Local->MSG_OK(u"Selecione o tipo do feedback!"_s, true);
        cmbFeedback->setFocus();
        return;
    }
    setModalResult(mrOk);
}

int TfrmFeedbackVenda::idTipoFeedback() const { return TGeral::ChaveComboBox(cmbFeedback); }

QString TfrmFeedbackVenda::Observacao() const { return edtObservacao->toPlainText().trimmed(); }
