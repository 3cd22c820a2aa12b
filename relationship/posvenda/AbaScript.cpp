#include "AbaScript.h"
#include "PosVendaEmail.h"
#include "PosVendaLista.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/GeralArquivos.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/ui/GuardaPaginas.h"
#include "platform/ui/RadioGroup.h"
#include "ufrmRejeicaoAtendimento.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

enum PassoScript { PassoApresentacao = 0, PassoPerguntas = 1, PassoDespedida = 2 };

const QString TextoApresentacao = u"- Olá, me chamo [nmUsuario], falo em nome das Óticas Zorvi."_s;
const QString TextoRelacionamento =
        u"- É [tratamento] [nmCliente] que está falando ?\n- Tudo bem com [tratamento] ?"_s;
const QString TextoDesenvolvimento =
        u"- Que bom!\n"
        "- O motivo da minha ligação, é referente aos óculos que [tratamento] adquiriu no dia "
        "[dtVenda].\n"
        "- Gostaríamos que [tratamento] avaliasse, o nosso atendimento e produtos, para que "
        "possamos melhorar\n"
        "cada vez mais, gostaria de fazer algumas perguntas para [tratamento], prometo ser breve. Pode ser?"_s;
const QString TextoDespedida =
        u"- Óticas Zorvi se colocam a sua disposição para o que for necessário, agradecemos seu tempo e atenção, tenha um bom dia."_s;
const QString SemNota = u"CLIQUE NA NOTA"_s;
const QString TextoAvaliacaoFinal = u"Registro via atendimento Pós-Venda"_s;
const QString TextoInsatisfacao =
        u"Atendimento finalizado com insatisfação do cliente.\n\n"
        "O e-mail de insatisfação para a loja é enviado quando a avaliação final da venda for "
        "gravada: "
        "escolha o feedback em \"QUAL A AVALIAÇÃO FINAL DA VENDA ?\" e clique em \"Gravar\"."_s;
const QStringList NiveisSatisfacao = {u"Muito Insatisfeito"_s, u"Insatisfeito      "_s,
                                      u"Satisfeito        "_s, u"Muito Satisfeito  "_s};
const char* const CoresNota[11] = {"#BD0927", "#C41824", "#E54522", "#EA6224", "#F19E1D", "#FAC425",
                                   "#EAD815", "#EAD61B", "#C0D137", "#A8CD31", "#65A653"};
const QColor CorTitulo(0x61, 0x61, 0x61);
const QColor CorInsatisfeito(0x80, 0x00, 0x00); // maroon
// What the post-sale record keeps of the NPS comment.
constexpr int TamanhoComentarioNPS = 200;

QString substituiPrimeiro(QString texto, const QString& de, const QString& por) {
    const qsizetype i = texto.indexOf(de);
    if (i >= 0) texto.replace(i, de.size(), por);
    return texto;
}

// A question's title keeps its colour on the answered call's disabled
// panels too, where the program's style sheet greys disabled captions.
void pintaTitulo(QLabel* titulo, const QColor& cor) {
    QPalette p = titulo->palette();
    p.setColor(QPalette::WindowText, cor);
    titulo->setPalette(p);
    titulo->setStyleSheet(u"QLabel { color: %1; }"_s.arg(cor.name()));
}

QPlainTextEdit* textoLeitura(QWidget* pai, const char* nome) {
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(QLatin1String(nome));
    m->setReadOnly(true);
    return m;
}

QWidget* comTitulo(QWidget* pai, const QString& titulo, QWidget* conteudo) {
    auto* w = new QWidget(pai);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* t = new QLabel(titulo, w);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    l->addWidget(conteudo);
    return w;
}

} // namespace

TPergunta::~TPergunta() { delete pnlPergunta; }

TAbaScript::TAbaScript(TfrmSimples* form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName(u"abaScript"_s);
    pgcScript = new QTabWidget(this);
    pgcScript->setObjectName(u"pgcScript"_s);
    pgcScript->setTabPosition(QTabWidget::South);
    tbsApresentacao = new QWidget;
    tbsApresentacao->setObjectName(u"tbsApresentacao"_s);
    tbsPerguntas = new QWidget;
    tbsPerguntas->setObjectName(u"tbsPerguntas"_s);
    tbsDespedida = new QWidget;
    tbsDespedida->setObjectName(u"tbsDespedida"_s);
    pgcScript->addTab(tbsApresentacao, u"APRESENTAÇÃO"_s);
    pgcScript->addTab(tbsPerguntas, u"PERGUNTAS"_s);
    pgcScript->addTab(tbsDespedida, u"DESPEDIDA"_s);

    // ------------------------------------------------------------ APRESENTAÇÃO
    memApresentacao = textoLeitura(tbsApresentacao, "memApresentacao");
    memRelacionamento = textoLeitura(tbsApresentacao, "memRelacionamento");
    memDesenvolvimento = textoLeitura(tbsApresentacao, "memDesenvolvimento");
    gbResposta = new QGroupBox(u"Resposta do Cliente "_s, tbsApresentacao);
    gbResposta->setObjectName(u"gbResposta"_s);
    btnSim = NovoBotaoAcao(gbResposta, "btnSim", u"Sim"_s);
    btnNao = NovoBotaoAcao(gbResposta, "btnNao", u"Não"_s);
    auto* resposta = new QHBoxLayout(gbResposta);
    resposta->addWidget(btnSim);
    resposta->addWidget(btnNao);
    // The customer's panel and the script's texts keep their own height and
    // scroll together on a short screen, instead of squeezing each other.
    for (const auto& [memo, linhas] :
         {std::pair{memApresentacao, 1}, std::pair{memRelacionamento, 2},
          std::pair{memDesenvolvimento, 4}})
        memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * (linhas + 1) +
                               2 * memo->frameWidth() + 4);
    sbxApresentacao = new QScrollArea(tbsApresentacao);
    sbxApresentacao->setObjectName(u"sbxApresentacao"_s);
    sbxApresentacao->setWidgetResizable(true);
    sbxApresentacao->setFrameShape(QFrame::NoFrame);
    pnlApresentacao = new QWidget;
    pnlApresentacao->setObjectName(u"pnlApresentacao"_s);
    auto* apresentacao = new QVBoxLayout(pnlApresentacao);
    apresentacao->addWidget(
            comTitulo(pnlApresentacao, u"1 - Passo: Apresentação"_s, memApresentacao));
    apresentacao->addWidget(comTitulo(
            pnlApresentacao, u"2 - Passo: Crie um relacionamento e empatia"_s, memRelacionamento));
    apresentacao->addWidget(comTitulo(pnlApresentacao, u"2.1 - Passo: Desenvolvimento do Diálogo"_s,
                                      memDesenvolvimento),
                            1);
    apresentacao->addWidget(gbResposta, 0, Qt::AlignRight);
    sbxApresentacao->setWidget(pnlApresentacao);
    auto* pagina = new QVBoxLayout(tbsApresentacao);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(sbxApresentacao);

    // ------------------------------------------------------------ PERGUNTAS
    sbxPerguntas = new QScrollArea(tbsPerguntas);
    sbxPerguntas->setObjectName(u"sbxPerguntas"_s);
    sbxPerguntas->setWidgetResizable(true);
    sbxPerguntas->verticalScrollBar()->setSingleStep(8);
    auto* questionario = new QWidget;
    questionario->setObjectName(u"pnlQuestionario"_s);
    m_questionario = new QVBoxLayout(questionario);

    pnlNPS = new QFrame(questionario);
    pnlNPS->setObjectName(u"pnlNPS"_s);
    pnlNPS->setFocusPolicy(Qt::StrongFocus);
    auto* tituloNPS = new QLabel(
            u"NPS - QUAL A CHANCE DE VOCÊ RECOMENDAR AS ÓTICAS ZORVI A UM AMIGO OU FAMILIAR?"_s,
            pnlNPS);
    QFont negrito = tituloNPS->font();
    negrito.setBold(true);
    tituloNPS->setFont(negrito);
    tituloNPS->setWordWrap(true);
    lblNotaNPS = new QLabel(SemNota, pnlNPS);
    lblNotaNPS->setObjectName(u"lblNotaNPS"_s);
    lblNotaNPS->setFont(negrito);
    auto* notas = new QHBoxLayout;
    for (int i = 0; i <= 10; ++i) {
        pnlNota[i] = new QPushButton(QString::number(i), pnlNPS);
        pnlNota[i]->setObjectName(u"pnlNota"_s + QString::number(i));
        pnlNota[i]->setMinimumSize(36, 36);
        pnlNota[i]->setFocusPolicy(Qt::NoFocus);
        notas->addWidget(pnlNota[i]);
        m_form->Liga(pnlNota[i], &QPushButton::clicked, [this, i] { SelecionaNota(i); });
    }
    notas->addStretch();
    edtNPS = NovoCampo<QPlainTextEdit>(pnlNPS, "edtNPS", u"Comentário da nota"_s);
    edtNPS->setTabChangesFocus(true);
    LimitaTexto(edtNPS, TamanhoComentarioNPS);
    edtNPS->setMaximumHeight(70);
    auto* nps = new QVBoxLayout(pnlNPS);
    nps->addWidget(tituloNPS);
    auto* nota = new QHBoxLayout;
    nota->addWidget(new QLabel(u"NOTA:"_s, pnlNPS));
    nota->addWidget(lblNotaNPS);
    nota->addStretch();
    nps->addLayout(nota);
    nps->addLayout(notas);
    nps->addWidget(new QLabel(
            u"Em poucas palavras, descreva o que motivou sua nota sobre a indicação: (Opcional)"_s,
            pnlNPS));
    nps->addWidget(edtNPS);

    pnlAvaliacao = new QGroupBox(u"QUAL A AVALIAÇÃO FINAL DA VENDA ?"_s, questionario);
    pnlAvaliacao->setObjectName(u"pnlAvaliacao"_s);
    cmbTipoFeedback = NovoCombo(pnlAvaliacao, "cmbTipoFeedback", u"Feedback"_s);
    btnGravar = NovoBotaoAcao(pnlAvaliacao, "btnGravar", u"Gravar"_s);
    btnEnviaEmail = NovoBotaoAcao(pnlAvaliacao, "btnEnviaEmail", u"Reenviar E-mail"_s);
    auto* avaliacao = new QHBoxLayout(pnlAvaliacao);
    avaliacao->addWidget(new QLabel(u"Feedback:"_s, pnlAvaliacao));
    avaliacao->addWidget(cmbTipoFeedback, 1);
    avaliacao->addWidget(btnGravar);
    avaliacao->addWidget(btnEnviaEmail);

    m_questionario->addWidget(pnlNPS);
    m_questionario->addWidget(pnlAvaliacao);
    m_questionario->addStretch();
    sbxPerguntas->setWidget(questionario);
    auto* perguntas = new QVBoxLayout(tbsPerguntas);
    perguntas->addWidget(comTitulo(tbsPerguntas, u"3 - Passo: Questionário"_s, sbxPerguntas), 1);

    // ------------------------------------------------------------ DESPEDIDA
    auto* despedida = textoLeitura(tbsDespedida, "memDespedida");
    despedida->setPlainText(TextoDespedida);
    (new QVBoxLayout(tbsDespedida))
            ->addWidget(comTitulo(tbsDespedida, u"4 - Passo: Despedida"_s, despedida));

    // ------------------------------------------------------------ steps and buttons
    auto passo = [this](const char* nome, const QString& texto) {
        auto* p = new QLabel(texto, this);
        p->setObjectName(QLatin1String(nome));
        p->setAlignment(Qt::AlignCenter);
        p->setAutoFillBackground(true);
        return p;
    };
    pnlPasso1 = passo("pnlPasso1", u"APRESENTAÇÃO"_s);
    pnlPasso2 = passo("pnlPasso2", u"PERGUNTAS"_s);
    pnlPasso3 = passo("pnlPasso3", u"DESPEDIDA"_s);
    auto* indicador = new QHBoxLayout;
    for (QLabel* p : {pnlPasso1, pnlPasso2, pnlPasso3}) indicador->addWidget(p);
    indicador->addStretch();
    btnAnterior = NovoBotaoAcao(this, "btnAnterior", u"<<  Anterior"_s);
    btnProxima = NovoBotaoAcao(this, "btnProxima", u"Próxima  >>"_s);
    btnFinalizar = NovoBotaoAcao(this, "btnFinalizar", u"Finalizar Atendimento"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar Atendimento"_s);
    btnAnterior->setEnabled(false);
    btnProxima->setEnabled(false);
    btnFinalizar->hide();
    btnCancelar->hide();
    auto* barra = new QHBoxLayout;
    barra->addWidget(btnCancelar);
    barra->addWidget(btnFinalizar);
    barra->addStretch();
    barra->addWidget(btnAnterior);
    barra->addWidget(btnProxima);

    auto* l = new QVBoxLayout(this);
    l->addWidget(pgcScript, 1);
    l->addLayout(indicador);
    l->addLayout(barra);

    new GuardaPaginas(pgcScript, [this](int) { return flHabilitaNavegacao; });
    connect(pgcScript, &QTabWidget::currentChanged, this,
            [this](int indice) { mudaPasso(indice); });
    auto liga = [this](QPushButton* b, void (TAbaScript::*metodo)()) {
        m_form->Liga(b, &QPushButton::clicked, [this, metodo] { (this->*metodo)(); });
    };
    liga(btnSim, &TAbaScript::btnSimClick);
    liga(btnNao, &TAbaScript::btnNaoClick);
    liga(btnFinalizar, &TAbaScript::btnFinalizarClick);
    liga(btnCancelar, &TAbaScript::btnCancelarClick);
    liga(btnGravar, &TAbaScript::btnGravarClick);
    liga(btnEnviaEmail, &TAbaScript::EnviaEmail);
    connect(btnProxima, &QPushButton::clicked, this, [this] {
        pgcScript->setCurrentIndex(qMin(pgcScript->currentIndex() + 1, int(PassoDespedida)));
    });
    connect(btnAnterior, &QPushButton::clicked, this, [this] {
        pgcScript->setCurrentIndex(qMax(pgcScript->currentIndex() - 1, int(PassoApresentacao)));
    });
    LimpaPerguntas();
    AtualizaPasso();
}

TAbaScript::~TAbaScript() { qDeleteAll(AvaliacaoResposta); }

void TAbaScript::ColocaCliente(QWidget* painel) {
    painel->setParent(pnlApresentacao);
    static_cast<QVBoxLayout*>(pnlApresentacao->layout())->insertWidget(0, painel);
}

void TAbaScript::mudaPasso(int passo) {
    AtualizaPasso();
    if (passo == PassoPerguntas) {
        sbxPerguntas->verticalScrollBar()->setValue(0);
        sbxPerguntas->setFocus();
        btnAnterior->setEnabled(true);
        btnProxima->setEnabled(true);
    } else if (passo == PassoDespedida) {
        btnAnterior->setEnabled(true);
        btnProxima->setEnabled(false);
    } else {
        btnAnterior->setEnabled(false);
        btnProxima->setEnabled(flRespondendo || flHabilitaNavegacao);
    }
}

void TAbaScript::AtualizaPasso() {
    const int atual = pgcScript->currentIndex();
    const int larguras[] = {96, 95, 95};
    int i = 0;
    for (QLabel* p : {pnlPasso1, pnlPasso2, pnlPasso3}) {
        const bool corrente = i == atual;
        p->setStyleSheet(corrente ? u"background-color: teal; color: white; font-weight: bold;"_s
                                  : u"background-color: white;"_s);
        p->setFixedWidth(corrente ? 98 : larguras[i]);
        ++i;
    }
}

void TAbaScript::MontaScript() {
    m_venda = vendaAtual ? vendaAtual() : posvenda::VendaAtendimento{};
    idPosVenda = m_venda.idPosVenda;
    pgcScript->setCurrentIndex(PassoApresentacao);
    AtualizaPasso();

    const QString tratamento = m_venda.flMasculino ? u"o senhor"_s : u"a senhora"_s;
    const QString abreviado = m_venda.flMasculino ? u"o Sr."_s : u"a Sra."_s;
    const QString usuario = Local->Nome;
    const QString cliente = m_venda.nmPessoa.trimmed();
    const QString data = m_venda.dtVenda.toString(u"dd/MM/yyyy"_s);

    QString apresentacao = TextoApresentacao;
    apresentacao.replace(u"[abvTratamento]"_s, abreviado).replace(u"[nmUsuario]"_s, usuario);
    QString relacionamento = TextoRelacionamento;
    relacionamento.replace(u"[abvTratamento]"_s, abreviado)
            .replace(u"[tratamento]"_s, tratamento)
            .replace(u"[nmUsuario]"_s, usuario);
    relacionamento = substituiPrimeiro(relacionamento, u"[nmCliente]"_s, cliente);
    QString desenvolvimento = TextoDesenvolvimento;
    desenvolvimento.replace(u"[abvTratamento]"_s, abreviado)
            .replace(u"[tratamento]"_s, tratamento)
            .replace(u"[nmUsuario]"_s, usuario)
            .replace(u"[dtVenda]"_s, data)
            .replace(u"[nmCliente]"_s, cliente);
    memApresentacao->setPlainText(apresentacao);
    memRelacionamento->setPlainText(relacionamento);
    memDesenvolvimento->setPlainText(desenvolvimento);

    gbResposta->setVisible(m_venda.flPermiteResponder && !flRespondendo);
    // Nothing of the sale shown before stays: its answers, its grade.
    if (!flRespondendo) LimpaPerguntas();
    if (m_venda.flPermiteResponder) {
        flHabilitaNavegacao = false;
    } else {
        MontaRespostas();
        flHabilitaNavegacao = true;
        MontaTipoFeedback(posvenda::TiposTodos);
    }
    const int indice = cmbTipoFeedback->findData(m_venda.idTipoFeedback);
    cmbTipoFeedback->setCurrentIndex(indice >= 0 ? indice : 0);
    btnGravar->setEnabled(m_venda.idTipoFeedback == 0);
    btnEnviaEmail->setEnabled(m_venda.idTipoFeedback != 0 && m_venda.qtInsatisfacao > 0);
    pnlAvaliacao->setVisible(!m_venda.flPermiteResponder);
    btnAnterior->setEnabled(false);
    btnProxima->setEnabled(flRespondendo || flHabilitaNavegacao);
}

TPergunta* TAbaScript::criaPergunta(int idScript, int idScriptPergunta, int nnOrdem,
                                    const QString& dsPergunta, bool nps) {
    auto* p = new TPergunta;
    p->idScript = idScript;
    p->idScriptPergunta = idScriptPergunta;
    p->nnOrdem = nnOrdem;
    p->dsPergunta = dsPergunta;
    auto* painel = new QFrame;
    painel->setObjectName(u"pnlPergunta"_s + QString::number(idScriptPergunta));
    painel->setFrameShape(QFrame::StyledPanel);
    p->pnlPergunta = painel;
    p->lblPergunta = new QLabel(QString::number(nnOrdem).rightJustified(2, u'0') + u" - "_s +
                                        dsPergunta.toUpper(),
                                painel);
    p->lblPergunta->setObjectName(u"lblPergunta"_s);
    p->lblPergunta->setWordWrap(true);
    p->lblPergunta->setContentsMargins(8, 0, 8, 0);
    QFont f = p->lblPergunta->font();
    f.setBold(true);
    p->lblPergunta->setFont(f);
    pintaTitulo(p->lblPergunta, CorTitulo);
    p->rgSatisfacao = new RadioGroup(u"Satisfação do Cliente "_s, painel);
    p->rgSatisfacao->setObjectName(u"rgSatisfacao"_s);
    p->rgSatisfacao->setItems(NiveisSatisfacao);
    p->rgSatisfacao->setFixedWidth(185);
    p->edtObservacao = new QPlainTextEdit(painel);
    p->edtObservacao->setObjectName(u"edtObservacao"_s);
    p->edtObservacao->setPlaceholderText(u" Observações..."_s);
    p->edtObservacao->setTabChangesFocus(true);
    LimitaTexto(p->edtObservacao, 450);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(p->rgSatisfacao);
    corpo->addWidget(p->edtObservacao, 1);
    auto* l = new QVBoxLayout(painel);
    l->addWidget(p->lblPergunta);
    l->addLayout(corpo);

    // Read in the script's order, each question goes after the ones before
    // it: the others above the NPS block, the NPS ones under it. Made in the
    // order they stand, the panels are also the order Tab walks.
    m_questionario->insertWidget(m_questionario->indexOf(nps ? pnlAvaliacao : pnlNPS), painel);
    AvaliacaoResposta.insert(idScriptPergunta, p);
    return p;
}

void TAbaScript::OrdenaTabulacao() {
    // The NPS block was made with the tab, before the questions: Tab is set
    // to walk the panels as they stand, each one's controls in turn.
    QList<QWidget*> ordem;
    for (int i = 0; i < m_questionario->count(); ++i) {
        QWidget* painel = m_questionario->itemAt(i)->widget();
        if (!painel) continue;
        if (painel->focusPolicy() & Qt::TabFocus) ordem << painel;
        // A combo's list is a window of its own: it takes no place in the walk.
        for (QWidget* w : painel->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == painel->window()) ordem << w;
    }
    for (qsizetype i = 1; i < ordem.size(); ++i) QWidget::setTabOrder(ordem[i - 1], ordem[i]);
}

void TAbaScript::MontaQuestionario() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT P.idScript, P.idScriptPergunta, P.nnOrdem, P.dsPergunta, P.flNPS "
                  "FROM comScriptAtendimento S JOIN vwScriptPergunta P ON P.idScript = S.idScript "
                  "WHERE S.flDesativado = 0 ORDER BY P.nnOrdem, P.idScriptPergunta"_s);
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next())
        criaPergunta(q.FieldByName(u"idScript"_s).AsInteger(),
                     q.FieldByName(u"idScriptPergunta"_s).AsInteger(),
                     q.FieldByName(u"nnOrdem"_s).AsInteger(),
                     q.FieldByName(u"dsPergunta"_s).AsString().trimmed(),
                     q.FieldByName(u"flNPS"_s).AsBoolean());
    OrdenaTabulacao();
}

void TAbaScript::MontaRespostas() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT S.idScript, P.idScriptPergunta, P.nnOrdem, P.dsPergunta, P.flNPS, "
                  u"R.nnSatisfacao, R.dsObservacao, "
                  "PV.nnNPS, PV.dsObservacoes AS dsNPS "
                  "FROM comPosVenda PV "
                  "LEFT JOIN comPosVendaResposta R ON R.idPosVenda = PV.idPosVenda "
                  "LEFT JOIN comScriptPergunta P ON P.idScriptPergunta = R.idScriptPergunta "
                  "LEFT JOIN comScriptAtendimento S ON S.idScript = P.idScript "
                  "WHERE PV.idVenda = :venda ORDER BY P.nnOrdem, R.idPosVendaResposta"_s);
    q.ParamByName(u"venda"_s).Value = m_venda.idVenda;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName(u"idScriptPergunta"_s).IsNull())
            continue; // a record without answers (a refusal)
        TPergunta* p = criaPergunta(q.FieldByName(u"idScript"_s).AsInteger(),
                                    q.FieldByName(u"idScriptPergunta"_s).AsInteger(),
                                    q.FieldByName(u"nnOrdem"_s).AsInteger(),
                                    q.FieldByName(u"dsPergunta"_s).AsString().trimmed(),
                                    q.FieldByName(u"flNPS"_s).AsBoolean());
        const int satisfacao = q.FieldByName(u"nnSatisfacao"_s).AsInteger();
        p->dsObservacao = q.FieldByName(u"dsObservacao"_s).AsString().trimmed();
        p->rgSatisfacao->setItemIndex(satisfacao);
        p->edtObservacao->setPlainText(p->dsObservacao);
        if (satisfacao < posvenda::Satisfeito) pintaTitulo(p->lblPergunta, CorInsatisfeito);
        p->pnlPergunta->setEnabled(false);
    }
    if (q.RecordCount() > 0) {
        q.First();
        if (!q.FieldByName(u"nnNPS"_s).IsNull())
            SelecionaNota(q.FieldByName(u"nnNPS"_s).AsInteger());
        edtNPS->setPlainText(q.FieldByName(u"dsNPS"_s).AsString().trimmed());
    }
    edtNPS->setEnabled(false);
    for (QPushButton* n : pnlNota) n->setEnabled(false);
    OrdenaTabulacao();
}

void TAbaScript::SelecionaNota(int nota) {
    if (nota < 0 || nota > 10) return;
    Nota = nota;
    edtNPS->setEnabled(true);
    lblNotaNPS->setText(QString::number(nota));
    pintaNotas(nota);
}

void TAbaScript::pintaNotas(int escolhida) {
    for (int i = 0; i <= 10; ++i) {
        const bool semBorda = escolhida < 0 || i == escolhida;
        const QString texto = semBorda ? u"white"_s : u"black"_s;
        const QString borda = semBorda ? u"none"_s : u"1px solid black"_s;
        pnlNota[i]->setStyleSheet(
                u"QPushButton { background-color: %1; color: %2; border: %3; font-weight: bold; }"_s
                        .arg(QLatin1String(CoresNota[i]), texto, borda));
    }
}

void TAbaScript::LimpaPerguntas() {
    qDeleteAll(AvaliacaoResposta);
    AvaliacaoResposta.clear();
    edtNPS->clear();
    edtNPS->setEnabled(false);
    // A second call in the same window starts without the first one's grade.
    Nota.reset();
    lblNotaNPS->setText(SemNota);
    pintaNotas(-1);
    for (QPushButton* n : pnlNota) n->setEnabled(true);
}

void TAbaScript::MontaTipoFeedback(int filtro) {
    if (!m_tiposLidos) {
        m_tipos = posvenda::LeTiposFeedback(*DM->ADOConnection1);
        m_tiposLidos = true;
    }
    posvenda::PreencheTiposFeedback(cmbTipoFeedback, m_tipos, filtro);
}

void TAbaScript::btnSimClick() {
    LimpaPerguntas();
    flRespondendo = true;
    btnAnterior->setEnabled(true);
    btnProxima->setEnabled(true);
    pgcScript->setCurrentIndex(PassoPerguntas);
    MontaQuestionario();
    btnFinalizar->show();
    btnCancelar->show();
    gbResposta->hide();
    dtInicio = Local->DataServidor();
}

void TAbaScript::btnNaoClick() {
    TfrmRejeicaoAtendimento f;
    if (Local->ShowModal(f) == mrOk) {
        dtInicio = Local->DataServidor();
        if (!GravaPosVenda(f.idStatus(), std::nullopt, f.Observacao())) {
            Local->MSG_OK(u"Não foi possível gravar o atendimento!"_s, true);
            return;
        }
    }
    EncerraAtendimento();
}

bool TAbaScript::GravaPosVenda(int status, std::optional<int> nota, const QString& comentario,
                               const QList<posvenda::RespostaAtendimento>& respostas) {
    posvenda::Atendimento a;
    a.idVenda = m_venda.idVenda;
    a.idPosVenda = m_venda.idPosVenda;
    a.Inicio = dtInicio;
    a.idStatus = status;
    a.Nota = nota;
    a.Comentario = comentario;
    a.idUsuario = Local->idUsuario;
    a.Respostas = respostas;
    const int registro = posvenda::GravaAtendimento(*DM->ADOConnection1, a);
    // A new record that was refused leaves the sale without one.
    if (a.idPosVenda <= 0) idPosVenda = registro;
    return registro > 0;
}

bool TAbaScript::FinalizaAtendimento() {
    QList<posvenda::RespostaAtendimento> respostas;
    for (const TPergunta* p : std::as_const(AvaliacaoResposta))
        respostas.append({p->idScriptPergunta, p->rgSatisfacao->ItemIndex(),
                          p->edtObservacao->toPlainText()});
    return GravaPosVenda(posvenda::StatusConcluida, Nota, edtNPS->toPlainText(), respostas);
}

void TAbaScript::btnFinalizarClick() {
    // In the order they are shown, so the first pending one is the one pointed at.
    QList<TPergunta*> perguntas = AvaliacaoResposta.values();
    std::sort(perguntas.begin(), perguntas.end(), [this](const TPergunta* a, const TPergunta* b) {
        return m_questionario->indexOf(a->pnlPergunta) < m_questionario->indexOf(b->pnlPergunta);
    });
    for (TPergunta* p : std::as_const(perguntas)) {
        if (p->rgSatisfacao->ItemIndex() >= 0) continue;
        pgcScript->setCurrentIndex(PassoPerguntas);
        sbxPerguntas->ensureWidgetVisible(p->pnlPergunta);
        p->rgSatisfacao->setFocus();
        Local->MSG_OK(u"Não deixe nenhuma pergunta pendente!"_s);
        return;
    }
    if (!Nota) {
        pgcScript->setCurrentIndex(PassoPerguntas);
        sbxPerguntas->ensureWidgetVisible(pnlNPS);
        pnlNPS->setFocus();
        Local->MSG_OK(u"Verifique a nota NPS!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja finalizar o atendimento ?"_s) != mrYes) return;
    const bool insatisfeito =
            std::any_of(perguntas.cbegin(), perguntas.cend(), [](const TPergunta* p) {
                return p->rgSatisfacao->ItemIndex() < posvenda::Satisfeito;
            });
    const int venda = m_venda.idVenda;
    if (!FinalizaAtendimento()) {
        // The call stays open with its answers, to be finished again or cancelled.
        Local->MSG_OK(u"Não foi possível gravar o atendimento!"_s, true);
        return;
    }
    if (!insatisfeito) {
        EncerraAtendimento();
        return;
    }
    // The store learns of a dissatisfied customer by the e-mail that goes
    // with the sale's final evaluation: the operator is told and taken there.
    EncerraAtendimento();
    Local->MSG_OK(TextoInsatisfacao);
    if (!aoInsatisfacao || !aoInsatisfacao(venda)) return;
    pgcScript->setCurrentIndex(PassoPerguntas);
    sbxPerguntas->ensureWidgetVisible(pnlAvaliacao);
    cmbTipoFeedback->setFocus();
}

void TAbaScript::btnCancelarClick() {
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja cancelar o atendimento ?"_s) != mrYes) return;
    EncerraAtendimento();
}

void TAbaScript::EncerraAtendimento() {
    LimpaPerguntas();
    flRespondendo = false;
    btnAnterior->setEnabled(false);
    btnProxima->setEnabled(false);
    btnFinalizar->hide();
    btnCancelar->hide();
    pgcScript->setCurrentIndex(PassoApresentacao);
    AtualizaPasso();
    if (aoEncerrar) aoEncerrar();
}

void TAbaScript::btnGravarClick() {
    const int tipo = TGeral::ChaveComboBox(cmbTipoFeedback);
    if (tipo <= 0) {
        Local->MSG_OK(u"Selecione o tipo do feedback!"_s, true);
        cmbTipoFeedback->setFocus();
        return;
    }
    if (!posvenda::GravaFeedback(*DM->ADOConnection1, m_venda.idVenda, tipo, TextoAvaliacaoFinal,
                                 true, Local->idUsuario)) {
        Local->MSG_OK(u"Não foi possível adicionar a observação!"_s, true);
        return;
    }
    m_venda.idTipoFeedback = tipo;
    btnGravar->setEnabled(false);
    Local->MSG_OK(u"Feedback gravado com sucesso!"_s);
    EnviaEmail();
}

void TAbaScript::EnviaEmail() {
    posvenda::EmailPosVenda dados;
    dados.idVenda = m_venda.idVenda;
    dados.nmRazaoSocial = m_venda.nmRazaoSocial;
    dados.idUsuario = Local->idUsuario;
    dados.nmUsuario = Local->Nome;
    dados.Aplicacao = Local->nmSistema + u" - Versão "_s + Local->Versao;
    dados.Copyright = Local->Copyright;
    const posvenda::EnvioPosVenda envio =
            posvenda::EnviaEmailPosVenda(*DM->ADOConnection1, dados, posvenda::ContaEmailPosVenda(),
                                         TGeralArquivos::OpcoesRede());
    using R = posvenda::EnvioPosVenda::Resultado;
    switch (envio.resultado) {
    case R::NadaAEnviar: break;
    case R::FalhaConexao:
        Local->MSG_OK(u"Erro na conexão ou autenticação: "_s + envio.erro, true);
        btnEnviaEmail->setEnabled(true);
        break;
    case R::FalhaEnvio:
        Local->MSG_OK(u"Erro ao enviar email: "_s + envio.erro, true);
        btnEnviaEmail->setEnabled(true);
        break;
    case R::Enviado:
        if (!envio.erroEvento.isEmpty()) Local->MSG_ERRO(ivelo::Exception(envio.erroEvento));
        break;
    }
}
