#include "ufrmCad.h"
#include "CamposCadastro.h"
#include "Local.h"
#include "platform/ui/EnterAsTab.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* botao(QToolBar* bar, const char* nome, const QString& texto, const QString& dica,
                   QStyle::StandardPixmap icone) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setIcon(bar->style()->standardIcon(icone));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(56, 36);
    b->setProperty("Tag", 0);
    bar->addWidget(b);
    return b;
}

// Qt's own parts of composite controls (a combo's or spin box's line edit).
bool parteInterna(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return (p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))) ||
           w->objectName().startsWith(QLatin1String("qt_"));
}

// A radio group: a widget with an ItemIndex property, or a group box of radio buttons.
QList<QRadioButton*> radiosDe(const QWidget* w) {
    if (!qobject_cast<const QGroupBox*>(w)) return {};
    return w->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

bool ehGrupoRadio(const QWidget* w) {
    return w->metaObject()->indexOfProperty("ItemIndex") >= 0 || !radiosDe(w).isEmpty();
}

void setItemIndexRadio(QWidget* w, int indice) {
    if (w->metaObject()->indexOfProperty("ItemIndex") >= 0) {
        w->setProperty("ItemIndex", indice);
        return;
    }
    const QList<QRadioButton*> r = radiosDe(w);
    if (indice >= 0 && indice < r.size()) r[indice]->setChecked(true);
}

QString textoRadioSelecionado(const QWidget* w) {
    for (QRadioButton* r : radiosDe(w))
        if (r->isChecked()) return r->text().remove(QLatin1Char('&')).trimmed();
    if (w->metaObject()->indexOfProperty("ItemIndex") >= 0) {
        const QVariant t = w->property("Text");
        if (t.isValid()) return t.toString().trimmed();
    }
    return {};
}

// The text a masked edit holds without the mask's literals and blanks.
QString textoMascarado(const QLineEdit* e) {
    if (e->inputMask().isEmpty()) return e->text();
    QString out;
    for (QChar c : e->text())
        if (c.isLetterOrNumber()) out += c;
    return out;
}

} // namespace

TfrmCad::TfrmCad(QWidget* parent) : TfrmSimples(parent) {
    LayoutPrincipal = new QVBoxLayout(this);
    LayoutPrincipal->setContentsMargins(0, 0, 0, 0);
    LayoutPrincipal->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMinimumHeight(38);
    QFont f = ToolBar1->font();
    f.setBold(true);
    ToolBar1->setFont(f);
    tbtInclui = botao(ToolBar1, "tbtInclui", QStringLiteral("&Incluir"),
                      QStringLiteral("Inclui um Novo Cadastro"), QStyle::SP_FileIcon);
    tbtAltera = botao(ToolBar1, "tbtAltera", QStringLiteral("&Alterar"),
                      QStringLiteral("Altera o Cadastro Selecionado"),
                      QStyle::SP_FileDialogDetailedView);
    tbs2 = ToolBar1->addSeparator();
    tbs2->setObjectName(QStringLiteral("tbs2"));
    tbtCancela = botao(ToolBar1, "tbtCancela", QStringLiteral("&Cancelar"),
                       QStringLiteral("Cancela a Alteração/Digitação Atual"),
                       QStyle::SP_DialogCancelButton);
    tbtGrava =
            botao(ToolBar1, "tbtGrava", QStringLiteral("&Aceitar"),
                  QStringLiteral("Grava a Alteração/Digitação Atual"), QStyle::SP_DialogSaveButton);
    tbtSeparador = ToolBar1->addSeparator();
    tbtSeparador->setObjectName(QStringLiteral("tbtSeparador"));
    tbtExclui = botao(ToolBar1, "tbtExclui", QStringLiteral("E&xcluir"),
                      QStringLiteral("Exclui o Cadastro Selecionado"), QStyle::SP_TrashIcon);
    LayoutPrincipal->addWidget(ToolBar1);

    Liga(tbtInclui, &QToolButton::clicked, [this] { tbtIncluiClick(); });
    Liga(tbtAltera, &QToolButton::clicked, [this] { tbtAlteraClick(); });
    Liga(tbtExclui, &QToolButton::clicked, [this] { tbtExcluiClick(); });
    Liga(tbtCancela, &QToolButton::clicked, [this] { tbtCancelaClick(); });
    Liga(tbtGrava, &QToolButton::clicked, [this] { tbtGravaClick(); });
}

int TfrmCad::TagInclui() const { return TGeral::Tag(tbtInclui); }
int TfrmCad::TagAltera() const { return TGeral::Tag(tbtAltera); }
int TfrmCad::TagExclui() const { return TGeral::Tag(tbtExclui); }
void TfrmCad::setTagInclui(int cd) { TGeral::setTag(tbtInclui, cd); }
void TfrmCad::setTagAltera(int cd) { TGeral::setTag(tbtAltera, cd); }
void TfrmCad::setTagExclui(int cd) { TGeral::setTag(tbtExclui, cd); }

void TfrmCad::FormShow() {
    TfrmSimples::FormShow();
    Operacao(TOperacao::b);
}

void TfrmCad::FormClose(QCloseEvent* e) {
    ACBrEnterTab1->enabled = false;
    if (Op == TOperacao::i || Op == TOperacao::u) {
        if (Local->MSG_SIM_NAO(QStringLiteral("Se sair agora perderá todas as alterações.") +
                               QStringLiteral("\r\r") +
                               QStringLiteral("Tem certeza que deseja prosseguir ?")) == mrYes) {
            TfrmSimples::FormClose(e);
            return;
        }
    }
    if (Op == TOperacao::b) {
        TfrmSimples::FormClose(e);
        return;
    }
    // The form stays open: give Enter its usual meaning back.
    ACBrEnterTab1->enabled = true;
    e->ignore();
}

bool TfrmCad::Operacao(TOperacao op) {
    if (op == TOperacao::i || op == TOperacao::u || op == TOperacao::b || op == TOperacao::d)
        Op = op;
    for (QToolButton* b : {tbtInclui, tbtAltera, tbtExclui, tbtCancela, tbtGrava})
        b->setEnabled(false);
    switch (op) {
    case TOperacao::b:
    case TOperacao::s:
        tbtInclui->setEnabled(true);
        tbtAltera->setEnabled(true);
        tbtExclui->setEnabled(true);
        break;
    case TOperacao::d: break;
    case TOperacao::i:
    case TOperacao::u:
    case TOperacao::c:
    case TOperacao::l:
        tbtCancela->setEnabled(true);
        tbtGrava->setEnabled(true);
        break;
    }
    return true;
}

bool TfrmCad::PermiteBotao(const QToolButton* b) const {
    return Local->PossuiOperacao(TGeral::Tag(b));
}

bool TfrmCad::VerificaPermissao(QToolButton* b, bool& flag, const QString& acao) {
    flag = !PermiteBotao(b);
    if (flag) Local->MSG_OK(QStringLiteral("Sem permissão para %1 nesta janela!").arg(acao));
    return !flag;
}

void TfrmCad::tbtIncluiClick() {
    if (VerificaPermissao(tbtInclui, NaoInclui, QStringLiteral("Incluir"))) Operacao(TOperacao::i);
}

void TfrmCad::OcultarBotao(QToolButton* botao) {
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == botao) a->setVisible(false);
}

void TfrmCad::tbtAlteraClick() {
    if (VerificaPermissao(tbtAltera, NaoAltera, QStringLiteral("Alterar"))) Operacao(TOperacao::u);
}

void TfrmCad::tbtExcluiClick() {
    if (VerificaPermissao(tbtExclui, NaoExclui, QStringLiteral("Excluir"))) Operacao(TOperacao::d);
}

void TfrmCad::tbtCancelaClick() { Operacao(TOperacao::b); }

void TfrmCad::tbtGravaClick() { Operacao(TOperacao::s); }

void TfrmCad::Limpa() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (parteInterna(w)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->clear();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        else if (auto* k = qobject_cast<QCheckBox*>(w))
            k->setChecked(false);
        else if (ehGrupoRadio(w))
            setItemIndexRadio(w, 0);
        // Numeric edits reset their typed value through their own Clear, and
        // show it written like the values of a record ("0,00").
        if (w->metaObject()->indexOfMethod("Clear()") >= 0) QMetaObject::invokeMethod(w, "Clear");
        if (w->metaObject()->indexOfMethod("MostraValor()") >= 0)
            QMetaObject::invokeMethod(w, "MostraValor");
    }
}

bool TfrmCad::ComponenteVazio(QWidget* c) {
    if (!c) return false;
    const QByteArray classe = c->metaObject()->className();
    bool vazio = false;
    if (classe == "QLineEdit") {
        vazio = textoMascarado(static_cast<QLineEdit*>(c)).isEmpty();
    } else if (classe == "QComboBox") {
        vazio = static_cast<QComboBox*>(c)->currentIndex() == 0;
    }
    if (!vazio) return false;
    c->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
    Local->MSG_OK(QStringLiteral("Campo Obrigatório!"), true);
    Abort();
}

bool TfrmCad::Recusa(const QString& mensagem, QWidget* controle, bool iconeDeErro) {
    RecusaCampo(mensagem, controle, iconeDeErro);
    return false;
}

void TfrmCad::OcultarBarraSuperior() {
    const int h = ToolBar1->height();
    ToolBar1->hide();
    resize(width(), height() - h);
}

TComponenteForm TfrmCad::AdicionaHistoricoComponente(QWidget* c) {
    TComponenteForm h;
    h.nmComponente = c->objectName();
    h.flAdicionar = false;
    const bool lineEdit = qobject_cast<QLineEdit*>(c) != nullptr;
    const bool auditado =
            !parteInterna(c) &&
            (lineEdit || qobject_cast<QComboBox*>(c) || qobject_cast<QPlainTextEdit*>(c) ||
             qobject_cast<QTextEdit*>(c) || qobject_cast<QCheckBox*>(c) || ehGrupoRadio(c));
    if (!auditado) return h;
    h.NomeCampo = c->toolTip().section(QLatin1Char('|'), 0, 0).remove(QLatin1Char('"'));
    h.flHabilitado = c->isEnabled();
    h.flAdicionar = true;
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        h.Valor = e->text().trimmed();
        h.flOculto = e->echoMode() != QLineEdit::Normal;
    } else if (auto* cb = qobject_cast<QComboBox*>(c))
        h.Valor = cb->currentText().trimmed();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(c))
        h.Valor = m->toPlainText().trimmed();
    else if (auto* t = qobject_cast<QTextEdit*>(c))
        h.Valor = t->toPlainText().trimmed();
    else if (auto* k = qobject_cast<QCheckBox*>(c))
        h.Valor = k->isChecked() ? QStringLiteral("Marcado") : QStringLiteral("Desmarcado");
    else
        h.Valor = textoRadioSelecionado(c);
    return h;
}

void TfrmCad::GravaInformacoesJanela() {
    try {
        HistoricoComponente.clear();
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->objectName().isEmpty()) continue;
            TComponenteForm h = AdicionaHistoricoComponente(w);
            if (h.flAdicionar) HistoricoComponente.append(h);
        }
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        Local->MSG_OK(QStringLiteral("Verifique se está sendo atribuido o dicionário de mensagens "
                                     "ao mostrar o formulário."),
                      true);
    }
}

QString TfrmCad::MontaDescricaoAlteracao(bool De, bool Para) {
    const QString texto = ListaAlteracoes(De, Para);
    if (texto.isEmpty()) return QStringLiteral("Não foram detectadas alterações no registro.");
    return QStringLiteral("Alterações: ") + texto;
}

bool TfrmCad::ExistemAlteracoes() { return !ListaAlteracoes(false, false).isEmpty(); }

QString TfrmCad::ListaAlteracoes(bool De, bool Para) {
    QString texto;
    for (const TComponenteForm& antigo : HistoricoComponente) {
        auto* w = findChild<QWidget*>(antigo.nmComponente);
        if (!w) continue;
        const TComponenteForm novo = AdicionaHistoricoComponente(w);
        if (antigo.Valor == novo.Valor) continue;
        texto += antigo.NomeCampo;
        if (De && !antigo.flOculto) texto += QStringLiteral(" de: ") + antigo.Valor;
        if (Para && !antigo.flOculto) texto += QStringLiteral(" para: ") + novo.Valor;
        texto += QStringLiteral("; ");
    }
    return texto.trimmed().isEmpty() ? QString() : texto;
}
