/*
 * Loads the user's operation codes, laboratory codes and shops from the database into lists kept
 * in TGeral, and answers permission questions from those lists without asking the database again.
 * The loaders need g.idUsuario set, and have to run before the checks can grant a non-zero code.
 * Applying the rights to a form happens in two stages: collect() gathers the form's own actions
 * and widgets, then DesabilitaOperacoes compares the code in each one's "Tag" property with the
 * lists.
 */
#include "GeralPermissoes.h"
#include "BuildSettings.h"
#include "DM.h"
#include "Geral.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QAbstractSpinBox>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QWidget>

TGeral& TGeralPermissoes::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralPermissoes::geral() const { return static_cast<const TGeral&>(*this); }

void TGeralPermissoes::SelecionaOperacoes() {
    TGeral& g = geral();
    // With no user the method leaves the lists as they were; it does not empty them.
    if (g.idUsuario <= 0) return;
    db::Query& q = *DM->qryPermissoes;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral(
            "SELECT O.cdOperacao FROM segUsuario U, segUsuarioGrupo UG, segGrupo G, "
            "segOperacaoGrupo OG, segOperacao O "
            "WHERE UG.idPessoa = U.idPessoa AND UG.idGrupo = G.idGrupo AND OG.idGrupo = G.idGrupo "
            "AND OG.idOperacao = O.idOperacao AND U.idPessoa = :idUsuario"));
    q.ParamByName(QStringLiteral("idUsuario")).Value = g.idUsuario;
    g.AbreConexao(q);
    // The lists are emptied only once the query is open, so an exception while opening it would
    // leave the earlier rights in place.
    g.Permissoes.Clear();
    g.Negacoes.Clear();
    for (q.First(); !q.Eof(); q.Next())
        g.Permissoes.Add(q.FieldByName(QStringLiteral("cdOperacao")).AsString().trimmed());
    q.Close();
}

void TGeralPermissoes::SelecionaOperacoesLaboratorio() {
    TGeral& g = geral();
    if (g.idUsuario <= 0) return;
    db::Query& q = *DM->qryOperacoes;
    q.Close();
    q.Parameters.Clear();
    // The inner joins give one row per pair of centre and operation. A user of two centres with
    // three operations each gets six entries in both lists, repeats included, and a centre without
    // operations does not appear at all.
    q.SQL.setText(QStringLiteral("SELECT O.idOperacao, O.cdOperacao, O.nmOperacao, O.dsOperacao, "
                                 "OC.idCentroResponsabilidade "
                                 "FROM labUsuarioCentro UC "
                                 "JOIN labOperacaoCentro OC ON OC.idCentroResponsabilidade = "
                                 "UC.idCentroResponsabilidade "
                                 "JOIN labOperacao O ON O.idOperacao = OC.idOperacao "
                                 "WHERE UC.idPessoa = :idUsuario"));
    q.ParamByName(QStringLiteral("idUsuario")).Value = g.idUsuario;
    g.AbreConexao(q);
    g.CentrosUsuario.Clear();
    g.OperacoesLaboratorio.Clear();
    for (q.First(); !q.Eof(); q.Next()) {
        g.CentrosUsuario.Add(
                q.FieldByName(QStringLiteral("idCentroResponsabilidade")).AsString().trimmed());
        g.OperacoesLaboratorio.Add(
                q.FieldByName(QStringLiteral("cdOperacao")).AsString().trimmed());
    }
    q.Close();
}

bool TGeralPermissoes::PossuiOperacao(int cdOperacao) const {
    if (cdOperacao == 0) return true;
    const TGeral& g = geral();
    const QString cd = QString::number(cdOperacao);
    // Codes are compared as text: 120 is looked up as "120", so an entry stored with leading zeros
    // would not match.
    return g.Permissoes.contains(cd) && !g.Negacoes.contains(cd);
}

bool TGeralPermissoes::VerificaOperacao(const QString& Operacao, bool flLaboratorio) const {
    const TGeral& g = geral();
    const QString cd = Operacao.trimmed();
    // Laboratory codes are held or not; Negacoes plays no part in them.
    if (flLaboratorio) return g.OperacoesLaboratorio.contains(cd);
    return g.Permissoes.contains(cd) && !g.Negacoes.contains(cd);
}

void TGeralPermissoes::ListaVisibilidadeLoja() {
    TGeral& g = geral();
    if (g.idUsuario <= 0) return;
    db::Query& q = *DM->qryDados;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral("SELECT UL.idLoja FROM segUsuarioLoja UL WHERE UL.idPessoa = "
                                 ":idUsuario ORDER BY UL.idLoja"));
    q.ParamByName(QStringLiteral("idUsuario")).Value = g.idUsuario;
    g.AbreConexao(q);
    QStringList lojas;
    for (q.First(); !q.Eof(); q.Next())
        lojas << q.FieldByName(QStringLiteral("idLoja")).AsString().trimmed();
    q.Close();
    // A user without shops ends up with an empty string, which replaces the value of an earlier
    // load.
    g.VisibilidadeLoja = lojas.join(QStringLiteral(", "));
}

// A missing property and one that does not convert to a number both read as 0, the code that needs
// no permission.
int TGeralPermissoes::Tag(const QObject* o) { return o ? o->property("Tag").toInt() : 0; }

void TGeralPermissoes::setTag(QObject* o, int tag) {
    if (o) o->setProperty("Tag", tag);
}

bool TGeralPermissoes::ConexaoDesenvolvimento() const {
#if defined(IVELO_DEVELOPER_BYPASS) && IVELO_DEVELOPER_BYPASS
    const TGeral& g = geral();
    const QString instancia = BuildSettings::value(BuildSettings::DevelopmentInstance).trimmed();
    // The empty check comes first because every string contains the empty one: without it, a blank
    // setting would match any server.
    return !instancia.isEmpty() && g.Conexao &&
           g.Conexao->Servidor.contains(instancia, Qt::CaseInsensitive);
#else
    return false;
#endif
}

namespace {

// Qt builds composite widgets out of children of its own (tab bars' scroll
// buttons, a spin box's line edit, scroll bars); those are not the form's
// components and keep the state their owner gives them.
bool internalName(const QString& n) {
    return n.startsWith(QLatin1String("qt_")) || n.startsWith(QLatin1String("_q_"));
}

bool isComponent(const QObject* o) {
    // A tag is enough to count as a component, even on an object without a name; otherwise the
    // object needs a name that is not one of Qt's internal ones.
    if (o->property("Tag").isValid()) return true;
    const QString n = o->objectName();
    return !n.isEmpty() && !internalName(n);
}

// The menu items and controls that belong to `form`: every descendant, except
// what lives inside another form (an MDI child, a dialog) or inside a Qt composite.
void collect(QObject* parent, QObject* form, QList<QAction*>& actions, QList<QWidget*>& widgets) {
    for (QObject* child : parent->children()) {
        if (auto* a = qobject_cast<QAction*>(child)) {
            if (isComponent(a)) actions << a;
            continue;
        }
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        // Skipping the widget here also skips its whole subtree, so an inner form keeps the state
        // set by its own call.
        if (qobject_cast<QMdiSubWindow*>(w) || (w != form && qobject_cast<QDialog*>(w))) continue;
        if (isComponent(w)) widgets << w;
        // The composite itself is already in the list; only its children are left out.
        if (qobject_cast<QTabBar*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            continue;
        collect(w, form, actions, widgets);
    }
}

} // namespace

void TGeralPermissoes::DesabilitaOperacoes(QWidget* Form) {
    if (!Form) return;
    const TGeral& g = geral();
    QList<QAction*> actions;
    QList<QWidget*> widgets;
    collect(Form, Form, actions, widgets);
    const bool dev = ConexaoDesenvolvimento();

    // Everything tagged is locked first, so the early return below leaves a locked form whatever
    // state it had before.
    if (!dev) {
        for (QAction* a : actions)
            if (Tag(a) != 0) a->setEnabled(false);
        for (QWidget* w : widgets)
            if (Tag(w) != 0) w->setEnabled(false);
    }
    // Before a login, and for the name that stands for no rights at all, every
    // tagged item stays disabled.
    if (g.idUsuario == 0 || g.Nome == QLatin1String("ACESSO TOTAL")) return;

    // Untagged objects are permitted too, and the loops below therefore enable them. A form that
    // disables an untagged control for its own reasons has to do so after this call.
    auto permitido = [&](const QObject* o) {
        const int tag = Tag(o);
        if (tag == 0 || dev) return true;
        return g.Permissoes.contains(QString::number(tag));
    };
    for (QAction* a : actions) a->setEnabled(permitido(a));
    for (QWidget* w : widgets) w->setEnabled(permitido(w));
    if (dev) return;
    // Denials come last so that they win over grants: a code found in both lists is enabled by the
    // loops above and disabled again here.
    for (QAction* a : actions)
        if (Tag(a) != 0 && g.Negacoes.contains(QString::number(Tag(a)))) a->setEnabled(false);
    for (QWidget* w : widgets)
        if (Tag(w) != 0 && g.Negacoes.contains(QString::number(Tag(w)))) w->setEnabled(false);
}
